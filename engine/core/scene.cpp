/*
 * Turns JSON descriptions of game objects into live objects in a World, and live objects back into
 * JSON. The Instantiate overloads end in InstantiateJson, which runs BuildObject over the tree,
 * then resolveAll for references between objects, then w.wake; the order matters, because a
 * reference may name an object built later and hooks must see finished fields. A LoadContext is
 * shared by the whole build and carries the JSON pointer, the object names, the current "./" root
 * and the pending references. Copying a live object takes the same road: Serialise writes it,
 * Relativise redirects its inner references, and InstantiateJson builds the result.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "engine/core/log.h"

namespace engine {

namespace {
// Has static storage because Prefab::name returns a reference to it.
const std::string kEmpty;
// Counts InstantiateJson calls active at once on one thread, not objects; depth inside one
// description is limited separately by kMaxObjectDepth.
constexpr int kMaxNestedInstantiate = 32;

// {"children", "0", "layer"} gives "/children/0/layer"; no parts at all gives "/", the top of the
// file.
std::string JoinPointer(const std::vector<std::string>& p) {
  std::string s;
  for (auto& x : p) s += "/" + x;
  return s.empty() ? "/" : s;
}

// One static object, so the iterators ForEachMerged takes from it stay valid through the walk.
const json& EmptyObject() {
  static const json e = json::object();
  return e;
}

// Walks the keys of `base` and `over` (two objects) together in key order, as one object with the
// keys of `over` replacing those of `base` would be walked: f(key, value). Either may be null.
template <class F>
void ForEachMerged(const json* base, const json* over, F&& f) {
  if (!base) base = &EmptyObject();
  if (!over) over = &EmptyObject();
  auto b = base->begin(), be = base->end();
  auto o = over->begin(), oe = over->end();
  while (b != be || o != oe) {
    // c tells which side holds the smaller key, an exhausted side counting as larger. With base
    // {a, c} and over {b, c}: a comes from base, b from over, then c is equal, so over's value is
    // used and both sides advance. This relies on both objects iterating in sorted key order.
    int c = b == be ? 1 : o == oe ? -1 : b.key().compare(o.key());
    if (c < 0) {
      f(b.key(), b.value());
      ++b;
    } else {
      f(o.key(), o.value());
      if (c == 0) ++b;
      ++o;
    }
  }
}

// A codec's error ": ..." or "/sub/0: ..." placed at the field being read, with its file and pointer.
[[noreturn]] void FailAt(LoadContext& ctx, const std::string& m) {
  // An error raised through ctx.fail deeper down already starts with the file name; placing it
  // again would repeat the file and pointer.
  if (m.rfind(ctx.file, 0) == 0) throw ContentError(m);  // already placed
  if (!m.empty() && m[0] == '/') {
    size_t colon = m.find(": ");
    // For "/sub/0: expected a number" this pushes "sub/0" as one part, which JoinPointer prints
    // like two, and the text after ": " becomes the message. Nothing pops it, since fail throws
    // and ends the load.
    ctx.pointer.push_back(m.substr(1, colon == std::string::npos ? std::string::npos : colon - 1));
    ctx.fail(colon == std::string::npos ? m : m.substr(colon + 2));
  }
  ctx.fail(m.rfind(": ", 0) == 0 ? m.substr(2) : m);
}

// Merges key by key, so an instance that overrides just the position keeps the prefab's rotation
// and scale. Either side may be null, but a side that is present must be an object.
void ReadTransform(LoadContext& ctx, Transform& t, const json* base, const json* over) {
  if ((base && !base->is_object()) || (over && !over->is_object())) ctx.fail("expected a transform object");
  ForEachMerged(base, over, [&](const std::string& key, const json& value) {
    ctx.pointer.push_back(key);
    try {
      if (key == "position") {
        // Starts from the current value, so whatever the codec leaves unwritten keeps it.
        Vector3 v = t.localPosition();
        codecOf<Vector3>().fromJson(&v, value, &ctx);
        t.setLocalPosition(v);
      } else if (key == "rotation") {
        Quaternion q = t.localRotation();
        codecOf<Quaternion>().fromJson(&q, value, &ctx);
        t.setLocalRotation(q);
      } else if (key == "scale") {
        Vector3 v = t.localScale();
        codecOf<Vector3>().fromJson(&v, value, &ctx);
        t.setLocalScale(v);
      } else ctx.fail("unknown transform key \"" + key + "\" (position, rotation, scale)");
    } catch (const ContentError& e) {
      FailAt(ctx, e.what());
    }
    ctx.pointer.pop_back();
  });
}

// Finds the field by name in the component's type info and writes the JSON through its cursor. ctx
// goes along so that a codec can queue an object reference instead of resolving it now. The key is
// popped on success alone; after a failure the pointer is no longer needed.
void ReadField(LoadContext& ctx, Component* c, const std::string& key, const json& value) {
  const TypeInfoBase* t = c->type();
  {
    ctx.pointer.push_back(key);
    const FieldInfo* f = t->findField(key);
    if (!f) ctx.fail("unknown field \"" + key + "\" of " + t->name);
    try {
      f->at(c->self()).write(value, &ctx);
    } catch (const ContentError& e) {
      FailAt(ctx, e.what());
    }
    ctx.pointer.pop_back();
  }
}

// The fields of one component: the prefab's, then each instance override's on top (later wins),
// in key order.
void ReadFields(LoadContext& ctx, Component* c, const json* base, const std::vector<const json*>& overs) {
  if (base && !base->is_object()) ctx.fail("expected \"fields\" to be an object");
  for (const json* o : overs)
    if (!o->is_object()) ctx.fail("expected \"fields\" to be an object");
  // With at most one override the two-way walk is enough and needs no map.
  if (overs.size() <= 1) {
    ForEachMerged(base, overs.empty() ? nullptr : overs[0],
                  [&](const std::string& k, const json& v) { ReadField(ctx, c, k, v); });
    return;
  }
  // The map gives the same key order as ForEachMerged, and each field is written once with its
  // final value. Base {a:1, b:2} with overrides {b:3} and {b:4, c:5} writes a=1, b=4, c=5. Keys
  // and values are pointers into the JSON, which must stay unchanged until the loop below ends.
  std::map<std::string_view, std::pair<const std::string*, const json*>> merged;
  auto add = [&](const json* j) {
    if (!j) return;
    for (auto it = j->begin(); it != j->end(); ++it) merged[it.key()] = {&it.key(), &it.value()};
  };
  add(base);
  for (const json* o : overs) add(o);
  for (auto& [k, kv] : merged) ReadField(ctx, c, *kv.first, *kv.second);
}

// One component of an object being built: the description it comes from, and the instance
// overrides merged into it (their "fields" and "enabled").
struct ComponentPlan {
  // Points into the prefab's or the instance's JSON, which outlives the plan because BuildObject
  // holds the prefab through pf.
  const json* desc;
  std::vector<const json*> overs;
};

// Returns an empty view for a malformed entry, which BuildObject takes as "matches nothing" and
// reports later. The view points into c and must not outlive it.
std::string_view TypeOf(const json& c) {
  if (!c.is_object()) return {};
  auto it = c.find("type");
  if (it == c.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

}  // namespace

// The reference points into data when a string name exists, so it lasts no longer than the
// prefab's data does.
const std::string& Prefab::name() const {
  if (data.is_object() && data.contains("name") && data["name"].is_string()) return data["name"].get_ref<const std::string&>();
  return kEmpty;
}

// The shape and cycle checks run before the prefab is handed out, so BuildObject can take data to
// be an object. ref is kept as the name that errors from instantiating it will show.
std::shared_ptr<Prefab> AssetLoader<Prefab>::Load(const std::filesystem::path& file, const std::string& ref) {
  auto p = std::make_shared<Prefab>();
  p->ref = ref;
  p->data = Assets::Json(ref);
  if (!p->data.is_object()) throw ContentError(file.string() + ": a prefab file holds one object");
  CheckPrefabCycles(ref, p->data, file.string());
  return p;
}

std::string LoadContext::where() const { return file + ": " + JoinPointer(pointer); }

std::string LoadContext::objectsNote() const {
  // The pointer says exactly where; the names of the objects around it say what that is.
  if (objects.empty()) return "";
  constexpr size_t kShown = 5;
  // With seven objects a to g, the loop starts at 2 and the note reads ".../c/d/e/f/g": the
  // innermost five, which are nearest to the error.
  std::string names = objects.size() > kShown ? "..." : "";
  for (size_t i = objects.size() > kShown ? objects.size() - kShown : 0; i < objects.size(); ++i)
    names += (names.empty() ? "" : "/") + objects[i];
  return " (object " + names + ")";
}

// Gives, for example, "file: /children/0/layer: expected a layer 0-31 (object Root/Child)". FailAt
// depends on the message starting with the file name.
void LoadContext::fail(const std::string& what) const { throw ContentError(where() + ": " + what + objectsNote()); }

// Must run after the whole tree is built, since a field may refer to an object that comes later in
// the description. Each entry carries the place and root recorded when it was queued, because the
// context has moved on since. The first failure throws and leaves the list uncleared.
void LoadContext::resolveAll() {
  for (size_t i = 0; i < pending.size(); ++i) {
    Pending& p = pending[i];
    std::string path = p.path;
    std::string typeName;
    // "/Root/Gun#Collider" splits into the path "/Root/Gun" and the type name "Collider"; without
    // a '#' the type name stays empty and assign decides what that means.
    if (size_t hash = path.find('#'); hash != std::string::npos) {
      typeName = path.substr(hash + 1);
      path = path.substr(0, hash);
    }
    GameObject* go = FindByPath(*world, path, p.root, scope);
    if (!go) throw ContentError(p.where + ": no object at \"" + p.path + "\"" + p.objects);
    try {
      p.assign(go, typeName);
    } catch (const ContentError& e) {
      // assign's message is joined on without a separator, so it has to bring its own leading ":
      // ".
      throw ContentError(p.where + ": \"" + p.path + "\"" + e.what() + p.objects);
    }
  }
  pending.clear();
}

// Builds one object and, by recursion, its children, leaving references queued in ctx.pending and
// hooks unwoken. Callers must follow it with resolveAll and wake, as InstantiateJson does. On
// failure it destroys what it built and rethrows.
GameObject* BuildObject(LoadContext& ctx, const json& objIn, Transform* parent) {
  if (!objIn.is_object()) ctx.fail("expected an object description");
  if (ctx.depth >= kMaxObjectDepth)
    ctx.fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels are refused");
  // Undoes the count on every way out, exceptions included, so siblings don't add to each other's
  // depth.
  struct Level {
    int& d;
    explicit Level(int& x) : d(++x) {}
    ~Level() { --d; }
  } level(ctx.depth);
  // A prefab instance is built from the prefab's description with the instance's keys over it,
  // read in place (no merged copy): name, tag, layer, active, static and transform keys replace the
  // prefab's, component fields go into the first component of the same type (or add one), and
  // children come after the prefab's.
  const json* base = &objIn;
  const json* over = nullptr;
  const bool instance = objIn.contains("prefab");
  // Holds the prefab for the whole call: base, the plan and the field pointers all refer into its
  // data.
  std::shared_ptr<Prefab> pf;
  if (instance) {
    if (!objIn["prefab"].is_string()) ctx.fail("\"prefab\" must be a file path");
    try {
      pf = Assets::Get<Prefab>(objIn["prefab"].get<std::string>());
    } catch (const ContentError& e) {
      ctx.fail(std::string("prefab: ") + e.what());
    }
    base = &pf->data;
    over = &objIn;
  }
  // Looks a key up in the instance first, then in the prefab. The name needs this ahead of the
  // merged walk, because the object must be created before any other key can be applied.
  auto pick = [&](const char* key) -> const json* {
    if (over)
      if (auto it = over->find(key); it != over->end()) return &*it;
    if (auto it = base->find(key); it != base->end()) return &*it;
    return nullptr;
  };
  std::string name = "GameObject";
  if (const json* n = pick("name")) {
    if (!n->is_string()) {
      ctx.pointer.push_back("name");
      ctx.fail("expected a string");
    }
    name = n->get<std::string>();
  }
  // Keeps the name on the stack for error notes while this object and its children are being
  // built.
  struct Named {
    std::vector<std::string>& names;
    Named(std::vector<std::string>& n, const std::string& name) : names(n) { names.push_back(name); }
    ~Named() { names.pop_back(); }
  } named(ctx.objects, name);
  GameObject* go = ctx.world->CreateGameObject(name, parent);
  // Set before any component is added, so that hooks wait until the tree is complete and its
  // references are assigned.
  go->building_ = true;
  // "./" means the top object being built, or the root of the prefab this object is an instance of.
  GameObject* savedRoot = ctx.root;
  // An instance becomes its own root, so "./Arm" means the instance's Arm both in the prefab's
  // fields and in the overrides written on the instance. The old root comes back afterwards for
  // the siblings that follow.
  if (!ctx.root || instance) ctx.root = go;
  try {
    // Keys arrive sorted, whatever their order in the file: "children" before "components" before
    // "transform". Children therefore exist before their parent has its components or its final
    // transform.
    ForEachMerged(base, over, [&](const std::string& k, const json& v) {
      ctx.pointer.push_back(k);
      // Both were dealt with above; they are named here so that they don't reach the unknown-key
      // error.
      if (k == "name" || k == "prefab") {
      } else if (k == "tag") {
        if (!v.is_string()) ctx.fail("expected a string");
        go->tag = v.get<std::string>();
      } else if (k == "layer") {
        if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31) ctx.fail("expected a layer 0-31");
        go->layer = v.get<int>();
      } else if (k == "active") {
        if (!v.is_boolean()) ctx.fail("expected true or false");
        go->activeSelf_ = v.get<bool>();
      } else if (k == "static") {
        if (!v.is_boolean()) ctx.fail("expected true or false");
        go->isStatic = v.get<bool>();
      } else if (k == "transform") {
        // v is just the winning side, and merging needs both, so the two are fetched again.
        // Without an instance, v is the whole description.
        const json* bt = over ? (base->contains("transform") ? &(*base)["transform"] : nullptr) : &v;
        const json* ot = over && over->contains("transform") ? &(*over)["transform"] : nullptr;
        ReadTransform(ctx, go->transform(), bt, ot);
      } else if (k == "components") {
        const json* bc = base->contains("components") ? &(*base)["components"] : nullptr;
        const json* oc = over && over->contains("components") ? &(*over)["components"] : nullptr;
        if (oc && !oc->is_array()) oc = nullptr;  // not a list of overrides: the prefab's stand
        if (oc && bc && !bc->is_array()) bc = nullptr;
        if (!oc && bc && !bc->is_array()) ctx.fail("expected an array of components");
        // The prefab's components come first, in order, then the instance's additions. Prefab [A,
        // B, A] with overrides [A, A, C] gives four entries: both A overrides land on the first A,
        // and C is appended.
        std::vector<ComponentPlan> plan;
        if (bc)
          for (const json& c : *bc) plan.push_back({&c, {}});
        if (oc)
          for (const json& c : *oc) {
            const std::string_view type = TypeOf(c);
            ComponentPlan* into = nullptr;
            if (!type.empty())
              for (ComponentPlan& p : plan)
                if (TypeOf(*p.desc) == type) {
                  into = &p;
                  break;
                }
            // into points into plan, so it is used before push_back can move the entries.
            if (into) into->overs.push_back(&c);
            else plan.push_back({&c, {}});
          }
        for (size_t i = 0; i < plan.size(); ++i) {
          // The index is the position in the merged plan, so for an added component it counts the
          // prefab's components too.
          ctx.pointer.push_back(std::to_string(i));
          const json& c = *plan[i].desc;
          if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) ctx.fail("expected {\"type\": ..., \"fields\": {...}}");
          std::string type = c["type"].get<std::string>();
          Component* comp = nullptr;
          // The object already has its Transform, so an entry of this type configures that one
          // instead of adding another.
          if (type == "Transform") comp = &go->transform();
          else comp = go->AddComponent(type);
          if (!comp) ctx.fail("unknown component type \"" + type + "\"");
          const json* enabled = c.contains("enabled") ? &c["enabled"] : nullptr;
          std::vector<const json*> fieldOvers;
          for (const json* o : plan[i].overs) {
            // Overrides are visited in order, so the last one that has "enabled" decides, and the
            // prefab's value stands if none has it.
            if (o->contains("enabled")) enabled = &(*o)["enabled"];
            if (o->contains("fields")) fieldOvers.push_back(&(*o)["fields"]);
          }
          if (enabled) {
            if (!enabled->is_boolean()) ctx.fail("\"enabled\" must be true or false");
            comp->enabled_ = enabled->get<bool>();
          }
          if (c.contains("fields") || !fieldOvers.empty()) {
            ctx.pointer.push_back("fields");
            ReadFields(ctx, comp, c.contains("fields") ? &c["fields"] : nullptr, fieldOvers);
            ctx.pointer.pop_back();
          }
          for (auto f = c.begin(); f != c.end(); ++f)
            if (f.key() != "type" && f.key() != "fields" && f.key() != "enabled")
              ctx.fail("unknown component key \"" + f.key() + "\"");
          ctx.pointer.pop_back();
        }
      } else if (k == "children") {
        const json* bk = over ? (base->contains("children") ? &(*base)["children"] : nullptr) : &v;
        const json* ok = over && over->contains("children") ? &(*over)["children"] : nullptr;
        // A malformed prefab list is an error when the instance brings no children; when it does
        // bring a proper list, the prefab's is skipped in the loop below.
        if ((bk && !bk->is_array() && !ok) || (ok && !ok->is_array())) ctx.fail("expected an array of objects");
        // Runs on across both lists: after two prefab children, the instance's first child is
        // reported as /children/2.
        size_t index = 0;
        for (const json* list : {bk, ok}) {
          if (!list || !list->is_array()) continue;
          for (const json& child : *list) {
            ctx.pointer.push_back(std::to_string(index++));
            BuildObject(ctx, child, &go->transform());
            ctx.pointer.pop_back();
          }
        }
      } else {
        ctx.fail("unknown object key \"" + k + "\"");
      }
      ctx.pointer.pop_back();
    });
  } catch (...) {
    // Nothing half-built stays behind.
    ctx.root = savedRoot;
    // As the exception travels up the recursion each level destroys its own object, innermost
    // first.
    ctx.world->DestroyImmediate(go);
    throw;
  }
  ctx.root = savedRoot;
  return go;
}

GameObject* InstantiateJson(World& w, const json& obj, const std::string& file, Transform* parent,
                            bool checkRanges) {
  // A prefab whose Awake instantiates itself again would recurse until the stack runs out.
  static thread_local int nesting = 0;
  // The 33rd call nested on one thread is refused, as nesting is then already 32.
  if (nesting >= kMaxNestedInstantiate)
    throw ContentError(file + ": instantiated from its own start-up " + std::to_string(nesting) +
                       " times over; refused");
  // Lives until the function returns, so it also covers w.wake, where an Awake may call back into
  // here.
  struct Nest {
    Nest() { ++nesting; }
    ~Nest() { --nesting; }
  } nest;
  LoadContext ctx;
  ctx.world = &w;
  ctx.file = file;
  ctx.checkRanges = checkRanges;
  GameObject* go = nullptr;
  try {
    go = BuildObject(ctx, obj, parent);
    ctx.resolveAll();
  } catch (...) {
    // go is set here just when resolveAll failed; if BuildObject threw, it has already cleaned up
    // and go is still null.
    if (go) w.DestroyImmediate(go);
    throw;
  }
  // Building ran with hooks held back; the parent's state decides what wakes.
  w.wake(go);
  return go;
}

// Handles ".", "./child/path" from root, and "/Root/child/path" over the world's roots. Other
// forms, and relative paths without a root, give null. A non-null scope limits the search to the
// listed roots plus the persistent ones.
GameObject* FindByPath(World& w, std::string_view path, GameObject* root, const std::vector<GameObject*>* scope) {
  if (path == "." && root) return root;
  if (path.rfind("./", 0) == 0) {
    if (!root) return nullptr;
    Transform* t = root->transform().Find(path.substr(2));
    return t ? &t->gameObject() : nullptr;
  }
  if (path.empty() || path[0] != '/') return nullptr;
  std::string_view p = path.substr(1);
  size_t slash = p.find('/');
  std::string_view rootName = p.substr(0, slash);
  for (GameObject* r : w.roots()) {
    if (r->name != rootName || r->destroyed()) continue;
    if (scope && !r->persistent() && std::find(scope->begin(), scope->end(), r) == scope->end()) continue;
    if (slash == std::string_view::npos) return r;
    // Root names may repeat, so a root without the rest of the path doesn't end the search: if the
    // first "Enemy" has no "Gun", the next "Enemy" is tried.
    if (Transform* t = r->transform().Find(p.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

void ResolvePath(LoadContext* ctx, const std::string& path,
                 std::function<void(GameObject*, std::string_view)> assign) {
  // During a load the target may not exist yet, so the request is queued with its place, root and
  // object note, and a bad path is reported by resolveAll.
  if (ctx) {
    ctx->pending.push_back({path, ctx->where(), ctx->root, std::move(assign), ctx->objectsNote()});
    return;
  }
  std::string p = path, typeName;
  if (size_t hash = p.find('#'); hash != std::string::npos) {
    typeName = p.substr(hash + 1);
    p = p.substr(0, hash);
  }
  // No root is passed, so outside a load "." and "./" paths find nothing.
  GameObject* go = FindByPath(World::current(), p, nullptr);
  if (!go) throw ContentError(": no object at \"" + path + "\"");
  // The type name is a view of a local string; assign must copy it to keep it beyond the call.
  assign(go, typeName);
}

// Produces the form FindByPath and ResolvePath read, such as "/Root/Arm#Collider". A Transform
// gets no '#' suffix, so its path equals its object's.
std::string PathOf(const Object* o) {
  if (!o) return "null";
  const GameObject* go = dynamic_cast<const GameObject*>(o);
  const Component* c = nullptr;
  if (!go) {
    c = dynamic_cast<const Component*>(o);
    if (!c) return "null";
    go = &c->gameObject();
  }
  std::string path;
  for (const Transform* t = &go->transform(); t; t = t->parent()) path = "/" + t->gameObject().name + path;
  if (c && !dynamic_cast<const Transform*>(c) && c->type()) path += "#" + c->type()->name;
  return path;
}

// Writes the keys BuildObject reads, down through the children. A key added on one side needs its
// match on the other, as BuildObject refuses unknown keys.
json Serialise(const GameObject& go) {
  json j;
  j["name"] = go.name;
  j["tag"] = go.tag;
  j["layer"] = go.layer;
  j["active"] = go.activeSelf();
  if (go.isStatic) j["static"] = true;
  j["transform"] = {{"position", codecOf<Vector3>().toJson(&go.transform().localPosition())},
                    {"rotation", json::array({go.transform().localRotation().x, go.transform().localRotation().y,
                                              go.transform().localRotation().z, go.transform().localRotation().w})},
                    {"scale", codecOf<Vector3>().toJson(&go.transform().localScale())}};
  json comps = json::array();
  for (auto& c : go.components()) {
    // The Transform is left out because its values are already under "transform".
    if (c->destroyed() || dynamic_cast<Transform*>(c.get()) || !c->type()) continue;
    json cj;
    cj["type"] = c->type()->name;
    if (!c->enabled()) cj["enabled"] = false;
    json fields = json::object();
    for (auto& f : c->type()->fields) {
      // "enabled" is written beside "fields", where BuildObject looks for it.
      if (f.isStatic || f.name == "enabled") continue;
      Cursor cur = f.at(c->self());
      if (cur.get) continue;  // properties are derived
      fields[f.name] = cur.read();
    }
    cj["fields"] = fields;
    comps.push_back(cj);
  }
  j["components"] = comps;
  json kids = json::array();
  for (Transform* t : go.transform().children())
    if (!t->gameObject().destroyed()) kids.push_back(Serialise(t->gameObject()));
  j["children"] = kids;
  return j;
}

namespace {
// References into the copied tree point at the copy: rewrite "/Root/..." paths below the original.
void Relativise(json& j, const std::string& rootPath) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // With root "/Root", "/Root#Gun" becomes ".#Gun" and "/Root/Arm" becomes "./Arm". Testing for
    // the '#' or '/' after the name keeps "/Rooted" untouched.
    if (s == rootPath || s.rfind(rootPath + "#", 0) == 0) j = "." + s.substr(rootPath.size());
    else if (s.rfind(rootPath + "/", 0) == 0) j = "." + s.substr(rootPath.size());
  } else if (j.is_array() || j.is_object()) {
    for (auto& x : j) Relativise(x, rootPath);
  }
}
}  // namespace

GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  json j = Serialise(original);
  std::string root = PathOf(&original);
  // Must happen before building: the original is still in the world, so an absolute path would tie
  // the copy to the original's parts.
  if (j.contains("components")) Relativise(j["components"], root);
  if (j.contains("children")) Relativise(j["children"], root);
  j["active"] = original.activeSelf();
  GameObject* go = InstantiateJson(World::current(), j, "copy of " + root, parent, /*checkRanges=*/false);
  // InstantiateJson has already woken the copy, so hooks run by that wake see the serialised local
  // transform, not this position.
  go->transform().setPosition(position);
  go->transform().setRotation(rotation);
  return go;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
  // Passes position() and rotation() because the local values Serialise records would be taken
  // relative to the new parent. The scale is still copied as the local one.
  return Instantiate(original, original.transform().position(), original.transform().rotation(), parent);
}

// Leaves the object at the transform written in the prefab, and uses the prefab's ref as the file
// name in errors.
GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
  return InstantiateJson(World::current(), prefab.data, prefab.ref, parent);
}

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  GameObject* go = Instantiate(prefab, parent);
  go->transform().setPosition(position);
  go->transform().setRotation(rotation);
  return go;
}

GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  // A null prefab is logged and returns null instead of throwing, so callers must check the
  // result.
  if (!prefab) {
    CoreLogError("Instantiate: the prefab is missing");
    return nullptr;
  }
  return Instantiate(*prefab, position, rotation, parent);
}

}  // namespace engine
