/*
 * Runs text commands against a World and prints what they answer. RunScript feeds lines to
 * RunLine, which looks the first word up in commands_, splits the rest and calls the handler; a
 * handler reports failure by throwing, and RunLine turns that into an error line and a false
 * result. Commands that inspect or change objects resolve a target to an object, then a component,
 * then a field cursor or a method. Those that advance the game go through Step and the replaceable
 * stepFrame. Extensions must be registered before a Console is built, since its constructor
 * applies them.
 */
#include "engine/console/console.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

#include "engine/core/json_limits.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
// A function-local static is built on first use, so modules can add extensions from their own
// static initialisers whatever order those run in.
std::vector<std::function<void(Console&)>>& Extensions() {
  static std::vector<std::function<void(Console&)>> e;
  return e;
}
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}
}  // namespace

void AddConsoleExtension(std::function<void(Console&)> ext) { Extensions().push_back(std::move(ext)); }
void ApplyConsoleExtensions(Console& c) {
  for (auto& e : Extensions()) e(c);
}

Console::Console(World& world, std::ostream& out, std::ostream& err) : world_(world), out_(out), err_(err) {
  stepFrame = [this](float dt) { world_.Step(dt); };
  // Core commands go in before the extensions, and AddCommand overwrites an existing word, so an
  // extension that registers the same word replaces the core command.
  AddCoreCommands();
  ApplyConsoleExtensions(*this);
}

void Console::AddCommand(const std::string& word, std::string usage, Handler h) {
  commands_[word] = {std::move(usage), std::move(h)};
}

// Each answer is flushed, so a program driving the game through a pipe sees it at once (and an
// answer it has read means the line before it has run, e.g. a save committed).
void Console::Print(const std::string& line) { out_ << line << '\n' << std::flush; }

void Console::Step() { stepFrame(frameTime); }

// Only a quote at the start of a word opens quoted text: "a b"c gives the words a b and c, while
// x"a b" splits at the blank into x"a and b". An empty pair of quotes yields an empty word.
std::vector<std::string> Console::Split(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string word;
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char ch = text[i++];
        if (ch == '\\' && i < text.size()) {
          char n = text[i++];
          // Backslash n becomes a newline; any other escaped character stands for itself, which is
          // how a quote or a backslash gets into quoted text.
          word += n == 'n' ? '\n' : n;
        } else if (ch == '"') {
          closed = true;
          break;
        } else {
          word += ch;
        }
      }
      if (!closed) throw ConsoleError("unterminated quoted text");
    } else {
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) word += text[i++];
    }
    out.push_back(word);
  }
  return out;
}

// Picks the JSON type from the look of the text: the three literals, then the first character,
// then a number, and last a plain string. Text such as true or 5 has to be quoted to arrive as a
// string.
json Console::ParseValue(const std::string& raw) {
  std::string t = Trim(raw);
  if (t.empty()) throw ConsoleError("a value is missing");
  if (t == "true") return true;
  if (t == "false") return false;
  if (t == "null") return nullptr;
  if (t.front() == '"') {
    auto words = Split(t);
    if (words.size() != 1) throw ConsoleError("expected one quoted text, got: " + t);
    return words[0];
  }
  if (t.front() == '(') {
    if (t.back() != ')') throw ConsoleError("a vector is written (x, y, z): " + t);
    json a = json::array();
    std::string inner = t.substr(1, t.size() - 2);
    size_t start = 0;
    // With <= the empty piece after a trailing comma is still parsed, so (1, 2,) and () fail on a
    // missing number instead of giving a shorter vector. The number of components is not checked
    // here.
    while (start <= inner.size()) {
      size_t comma = inner.find(',', start);
      std::string part = Trim(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      a.push_back(ParseNumber(part, "a vector component"));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return a;
  }
  if (t.front() == '[' || t.front() == '{') {
    try {
      return ParseJson(t, "value");
    } catch (const ContentError& e) {
      throw ConsoleError("bad JSON " + std::string(e.what()));
    }
  }
  // Numbers: integers stay integers.
  {
    // from_chars must consume the whole text to count: 12 stays an integer, 1e3 stops after the 1
    // and is read again as the double 1000, and 1.2.3 or inf falls through to the bare word. An
    // integer too large for long long also becomes a double.
    long long v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
    double d = 0;
    auto rd = std::from_chars(t.data(), t.data() + t.size(), d);
    if (rd.ec == std::errc() && rd.ptr == t.data() + t.size() && std::isfinite(d)) return d;
  }
  return t;  // a bare word: enum names, object paths
}

int Console::ParseInt(const std::string& text, const char* what) {
  long long v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Leftover characters, a value outside 32 bits and empty text all fail here; from_chars takes
  // neither leading blanks nor a plus sign.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < INT32_MIN || v > INT32_MAX)
    throw ConsoleError(std::string("expected ") + what + " (an integer), got \"" + text + "\"");
  return int(v);
}

double Console::ParseNumber(const std::string& text, const char* what) {
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
    throw ConsoleError(std::string("expected ") + what + " (a number), got \"" + text + "\"");
  return v;
}

GameObject* Console::Target(const std::string& target) {
  if (target.size() > 1 && target[0] == '@') {
    std::string type = target.substr(1);
    const TypeInfoBase* t = Registry::get().find(type);
    if (!t || !t->isInstance) throw ConsoleError("unknown component type \"" + type + "\"");
    Component* c = world_.FindObjectOfType(*t);
    if (!c) throw ConsoleError("no active object has a " + type);
    return &c->gameObject();
  }
  if (target.empty() || target[0] != '/') throw ConsoleError("a target is an object path /A/B or @Type, got \"" + target + "\"");
  GameObject* go = FindByPath(world_, target);
  if (!go) throw ConsoleError("unknown target " + target);
  return go;
}

Component* Console::ComponentOf(GameObject* go, const std::string& type) {
  const TypeInfoBase* t = Registry::get().find(type);
  if (!t) throw ConsoleError("unknown component type \"" + type + "\"");
  if (type == "Transform") return &go->transform();
  Component* c = go->GetComponent(type);
  if (!c) throw ConsoleError(PathOf(go) + " has no " + type);
  return c;
}

// Walks a dotted path one segment at a time: for items.2.name it finds the field items on the
// component, then asks the cursor's ops for child 2, and that child's ops for name. Throws at the
// first segment that cannot be resolved.
Cursor Console::FieldCursor(Component* c, const std::string& dotted) {
  const TypeInfoBase* t = c->type();
  size_t dot = dotted.find('.');
  std::string first = dotted.substr(0, dot);
  const FieldInfo* f = t->findField(first);
  if (!f) throw ConsoleError("unknown field \"" + first + "\" of " + t->name);
  Cursor cur = f->at(c->self());
  std::string walked = first;
  while (dot != std::string::npos) {
    size_t next = dotted.find('.', dot + 1);
    std::string seg = dotted.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    Cursor child;
    // A cursor with get set cannot be walked into, nor can one whose ops have no child function.
    if (cur.get || !cur.ops->child || !cur.ops->child(cur.ptr, seg, child))
      throw ConsoleError("no \"" + seg + "\" in " + t->name + "." + walked);
    cur = child;
    walked += "." + seg;
    dot = next;
  }
  return cur;
}

// Blank lines and # comments count as success. Whatever a handler throws that derives from
// std::exception ends here as one error line, so a failing command does not stop the script.
bool Console::RunLine(const std::string& lineIn, int lineNo) {
  std::string line = Trim(lineIn);
  if (line.empty() || line[0] == '#') return true;
  Transform::MarkChanged();  // a `set` on the previous line may have moved something
  size_t sp = line.find_first_of(" \t");
  std::string word = line.substr(0, sp);
  Args args;
  args.rest = sp == std::string::npos ? "" : Trim(line.substr(sp));
  try {
    auto it = commands_.find(word);
    if (it == commands_.end()) throw ConsoleError("unknown command \"" + word + "\"");
    args.words = Split(args.rest);
    // Only a ConsoleError gets the usage appended; other exceptions pass straight to the outer
    // handler.
    try {
      it->second.second(*this, args);
    } catch (const ConsoleError& e) {
      std::string usage = it->second.first;
      throw ConsoleError(std::string(e.what()) + (usage.empty() ? "" : " (usage: " + usage + ")"));
    }
  } catch (const std::exception& e) {
    err_ << "error: line " << lineNo << ": " << e.what() << '\n';
    return false;
  }
  return true;
}

// A failed line is remembered but later lines still run; quit ends the loop before the next read.
// Blank and comment lines are numbered too, so errors match the script's own line numbers.
int Console::RunScript(std::istream& in) {
  std::string line;
  int n = 0;
  bool failed = false;
  while (!quit_ && std::getline(in, line)) {
    ++n;
    if (!RunLine(line, n)) failed = true;
  }
  out_.flush();
  return failed ? 1 : 0;
}

void Console::AddCoreCommands() {
  // Bounds are inclusive. Handlers capture this by copy because they outlive AddCoreCommands.
  auto need = [](const Args& a, size_t lo, size_t hi) {
    if (a.size() < lo || a.size() > hi) throw ConsoleError("wrong number of arguments");
  };
  AddCommand("load", "load INDEX|NAME", [need](Console& c, const Args& a) {
    need(a, 1, 1);
    int index = -1;
    const std::string& s = a[0];
    // Digits only means a build index, so a scene whose name is all digits cannot be reached by
    // that name. A text such as -1 is looked up as a name.
    if (!s.empty() && std::all_of(s.begin(), s.end(), ::isdigit)) {
      index = ParseInt(s, "a build index");
    } else {
      for (auto& info : c.world_.buildTable())
        if (info.name == s) index = info.buildIndex;
      if (index < 0) throw ConsoleError("no scene named \"" + s + "\" in the build table");
    }
    if (index < 0 || index >= int(c.world_.buildTable().size()))
      throw ConsoleError("build index " + s + " is not in the build table");
    c.world_.LoadSceneNow(index);
    c.Step();
  });
  AddCommand("frames", "frames N", [need](Console& c, const Args& a) {
    need(a, 1, 1);
    int n = ParseInt(a[0], "a frame count");
    if (n < 0) throw ConsoleError("a frame count cannot be negative");
    for (int i = 0; i < n && !c.quit_; ++i) c.Step();
  });
  AddCommand("wait", "wait SECONDS", [need](Console& c, const Args& a) {
    need(a, 1, 1);
    double s = ParseNumber(a[0], "seconds");
    if (s < 0) throw ConsoleError("seconds cannot be negative");
    // The small allowance keeps floating-point rounding from costing one extra frame. wait 0 runs
    // no frame.
    double end = Time::realtimeSinceStartup + s - 1e-9;
    while (Time::realtimeSinceStartup < end && !c.quit_) c.Step();
  });
  AddCommand("scene", "scene", [need](Console& c, const Args& a) {
    need(a, 0, 0);
    const SceneInfo& s = c.world_.activeScene();
    if (s.buildIndex < 0 && s.name.empty()) c.Print("scene none");
    else c.Print("scene " + std::to_string(s.buildIndex) + " " + s.name);
  });
  AddCommand("timescale", "timescale", [need](Console& c, const Args& a) {
    need(a, 0, 0);
    c.Print("timescale " + PrintFloat(Time::timeScale, true));
  });
  AddCommand("active", "active TARGET", [need](Console& c, const Args& a) {
    need(a, 1, 1);
    GameObject* go = c.Target(a[0]);
    c.Print("active " + a[0] + (go->activeInHierarchy() ? " true" : " false"));
  });
  AddCommand("get", "get TARGET Type field", [need](Console& c, const Args& a) {
    need(a, 3, 3);
    Component* comp = c.ComponentOf(c.Target(a[0]), a[1]);
    Cursor cur = c.FieldCursor(comp, a[2]);
    c.Print("get " + a[0] + " " + a[1] + "." + a[2] + " = " + cur.show());
  });
  AddCommand("set", "set TARGET Type field VALUE", [](Console& c, const Args& a) {
    // There is no upper limit, since an unquoted vector such as (1, 2, 3) is split into several
    // words.
    if (a.size() < 4) throw ConsoleError("wrong number of arguments");
    Component* comp = c.ComponentOf(c.Target(a[0]), a[1]);
    Cursor cur = c.FieldCursor(comp, a[2]);
    // The value is everything after the field name (vectors contain blanks).
    std::string rest = a.rest;
    // Skips target, type and field in the raw text: /A Transform position (1, 2, 3) leaves (1, 2,
    // 3). A quoted word is skipped up to its closing quote, so blanks inside it do not end it.
    for (int i = 0; i < 3; ++i) {
      size_t pos = rest.find_first_not_of(" \t");
      if (pos != std::string::npos && rest[pos] == '"') {
        size_t end = rest.find('"', pos + 1);
        while (end != std::string::npos && rest[end - 1] == '\\') end = rest.find('"', end + 1);
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
      } else {
        size_t e = rest.find_first_of(" \t", pos);
        rest = e == std::string::npos ? "" : rest.substr(e);
      }
    }
    json v = ParseValue(rest);
    try {
      cur.write(v);
    } catch (const ContentError& e) {
      std::string m = e.what();
      // "/1: ..." from an element or a record's field reads as the dotted path `get` takes.
      if (!m.empty() && m[0] == '/') {
        // Only slashes before the first colon and blank belong to the path; those in the message
        // itself stay. An error "/1: bad" on field f of type T reads "T.f.1: bad".
        const size_t colon = m.find(": ");
        for (size_t i = 0; i < colon && i < m.size(); ++i)
          if (m[i] == '/') m[i] = '.';
      }
      throw ConsoleError(a[1] + "." + a[2] + (m.rfind(":", 0) == 0 || m.rfind(".", 0) == 0 ? m : ": " + m));
    }
  });
  AddCommand("call", "call TARGET Type method [ARG]", [](Console& c, const Args& a) {
    if (a.size() < 3) throw ConsoleError("wrong number of arguments");
    Component* comp = c.ComponentOf(c.Target(a[0]), a[1]);
    const MethodInfo* m = comp->type()->findMethod(a[2]);
    if (!m) throw ConsoleError("unknown method \"" + a[2] + "\" of " + a[1]);
    json arg;
    // An argument is judged by its presence, not its value, so a written null still counts as one.
    bool hasArg = a.size() > 3;
    if (hasArg) {
      size_t pos = a.rest.find(a[2]);
      arg = ParseValue(a.rest.substr(pos + a[2].size()));
    }
    if (m->arity == 1 && !hasArg) throw ConsoleError(a[1] + "." + a[2] + " takes an argument");
    if (m->arity == 0 && hasArg) throw ConsoleError(a[1] + "." + a[2] + " takes no argument");
    try {
      m->invoke(comp->self(), hasArg ? &arg : nullptr);
    } catch (const ContentError& e) {
      std::string msg = e.what();
      throw ConsoleError("argument of " + a[1] + "." + a[2] + (msg.rfind(":", 0) == 0 ? msg : ": " + msg));
    }
  });
  AddCommand("find", "find Type", [need](Console& c, const Args& a) {
    need(a, 1, 1);
    const TypeInfoBase* t = Registry::get().find(a[0]);
    if (!t || !t->isInstance) throw ConsoleError("unknown component type \"" + a[0] + "\"");
    int found = 0;
    for (GameObject* g : c.world_.allObjects()) {
      if (!g->activeInHierarchy()) continue;
      for (auto& comp : g->components())
        if (!comp->destroyed() && t->isInstance(comp.get())) {
          c.Print("find " + a[0] + " " + PathOf(g));
          ++found;
          // One line per object, however many matching components it has.
          break;
        }
    }
    if (!found) c.Print("find " + a[0] + " none");
  });
  AddCommand("tree", "tree [TARGET]", [need](Console& c, const Args& a) {
    need(a, 0, 1);
    std::function<void(GameObject*, int)> show = [&](GameObject* g, int depth) {
      std::string line = "tree " + std::string(size_t(depth) * 2, ' ') + g->name;
      std::string comps;
      for (auto& comp : g->components())
        if (!comp->destroyed() && comp->type() && comp->type()->name != "Transform")
          comps += (comps.empty() ? "" : ", ") + comp->type()->name;
      if (!comps.empty()) line += " [" + comps + "]";
      // Tests the object's own flag, so a child that is off only because of its parent is not
      // marked.
      if (!g->activeSelf()) line += " (inactive)";
      c.Print(line);
      for (Transform* t : g->transform().children()) show(&t->gameObject(), depth + 1);
    };
    if (a.size() == 1) show(c.Target(a[0]), 0);
    else
      for (GameObject* r : c.world_.roots()) show(r, 0);
  });
  AddCommand("quit", "quit", [need](Console& c, const Args& a) {
    need(a, 0, 0);
    c.quit_ = true;
  });
}

}  // namespace engine
