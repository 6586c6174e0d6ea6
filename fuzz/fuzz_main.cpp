// ls_fuzz: feeds mutated inputs to the content loader, the console and the save store's open path.
//
//   ls_fuzz TARGET [--seconds S] [--runs N] [--seed N] [--crashes DIR] [--max-len N] SEED_FILE|DIR...
//   ls_fuzz TARGET --replay FILE|DIR...     run each file once (the regression corpus)
//
// TARGET is content, console or prefs (fuzz/targets.cpp). The mutator is our own (no coverage
// feedback): each input is one of the seeds with one to eight random edits (bytes flipped, inserted,
// deleted or repeated, pieces of other seeds spliced in, a target's own tokens such as `[`, `"prefab"`
// or `1e300`, deep nesting, cuts). A crash (a signal, a stack overflow), an input that runs longer than
// ten seconds, or an exception a target does not expect writes the input to DIR/crash-<target>-<hash>
// and exits with status 1; such a file goes into fuzz/corpus/<target>/ with the fix, where every
// later run replays it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace fs = std::filesystem;

namespace {

// What the signal handler writes: set before every run, so it needs nothing but write(2).
std::string gCrashPath;
const std::string* gInput = nullptr;

void WriteCrash(const char* why) {
  if (!gInput || gCrashPath.empty()) return;
  int fd = ::open(gCrashPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    size_t off = 0;
    while (off < gInput->size()) {
      ssize_t n = ::write(fd, gInput->data() + off, gInput->size() - off);
      if (n <= 0) break;
      off += size_t(n);
    }
    ::close(fd);
  }
  const char* a = "ls_fuzz: ";
  (void)!::write(2, a, std::strlen(a));
  (void)!::write(2, why, std::strlen(why));
  const char* b = "; the input is in ";
  (void)!::write(2, b, std::strlen(b));
  (void)!::write(2, gCrashPath.c_str(), gCrashPath.size());
  (void)!::write(2, "\n", 1);
}

void OnSignal(int sig) {
  WriteCrash(sig == SIGALRM ? "an input ran longer than 10 s" : strsignal(sig));
  ::signal(sig, SIG_DFL);
  ::raise(sig == SIGALRM ? SIGABRT : sig);
}

void InstallHandlers() {
  // A stack overflow is a SIGSEGV with no stack left: the handler runs on its own.
  static std::vector<char> altStack(1 << 16);
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sa.sa_flags = SA_ONSTACK;
  for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL, SIGALRM}) ::sigaction(s, &sa, nullptr);
}

std::string Hex(uint64_t h) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

uint64_t Hash(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::vector<std::pair<std::string, std::string>> ReadInputs(const std::vector<std::string>& paths) {
  std::vector<std::pair<std::string, std::string>> out;
  auto add = [&](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    out.emplace_back(p.string(), std::string(std::istreambuf_iterator<char>(in), {}));
  };
  for (const std::string& p : paths) {
    if (fs::is_directory(p)) {
      std::vector<fs::path> files;
      for (auto& e : fs::recursive_directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (auto& f : files) add(f);
    } else if (fs::is_regular_file(p)) {
      add(p);
    } else {
      std::cerr << "ls_fuzz: no such file or folder " << p << "\n";
      std::exit(2);
    }
  }
  return out;
}

class Mutator {
 public:
  Mutator(uint64_t seed, std::vector<std::string> tokens, size_t maxLen)
      : rng_(seed), tokens_(std::move(tokens)), maxLen_(maxLen) {}

  std::string Mutate(const std::string& seed, const std::vector<std::pair<std::string, std::string>>& all) {
    std::string s = seed;
    const int edits = 1 + int(Below(8));
    for (int i = 0; i < edits; ++i) Edit(s, all);
    if (s.size() > maxLen_) s.resize(maxLen_);
    return s;
  }
  size_t Below(size_t n) { return n ? size_t(rng_() % n) : 0; }

 private:
  void Edit(std::string& s, const std::vector<std::pair<std::string, std::string>>& all) {
    const size_t at = Below(s.size() + 1);
    switch (Below(10)) {
      case 0:  // flip a bit
        if (!s.empty()) s[Below(s.size())] ^= char(1 << Below(8));
        break;
      case 1:  // a random byte
        if (!s.empty()) s[Below(s.size())] = char(Below(256));
        break;
      case 2:  // insert bytes
        s.insert(at, std::string(1 + Below(4), char(Below(256))));
        break;
      case 3: {  // delete a range
        if (s.empty()) break;
        const size_t from = Below(s.size());
        s.erase(from, 1 + Below(std::min<size_t>(s.size() - from, 64)));
        break;
      }
      case 4: {  // repeat a piece
        if (s.empty()) break;
        const size_t from = Below(s.size());
        const std::string piece = s.substr(from, 1 + Below(64));
        for (size_t n = 1 + Below(4); n > 0; --n) s.insert(at, piece);
        break;
      }
      case 5: case 6: {  // a token of the target's language
        if (tokens_.empty()) break;
        s.insert(at, tokens_[Below(tokens_.size())]);
        break;
      }
      case 7: {  // a piece of another seed
        const std::string& other = all[Below(all.size())].second;
        if (other.empty()) break;
        const size_t from = Below(other.size());
        s.insert(at, other.substr(from, 1 + Below(256)));
        break;
      }
      case 8: {  // deep nesting
        const size_t depth = Below(3) == 0 ? 100000 : 1 + Below(400);
        const char open = "[{"[Below(2)];
        std::string nest;
        for (size_t i = 0; i < depth; ++i) nest += open == '[' ? "[" : "{\"a\":";
        s.insert(at, nest);
        break;
      }
      case 9:  // cut
        s.resize(at);
        break;
    }
  }
  std::mt19937_64 rng_;
  std::vector<std::string> tokens_;
  size_t maxLen_;
};

int Usage() {
  std::cerr << "usage: ls_fuzz content|console|prefs [--seconds S] [--runs N] [--seed N] [--crashes DIR] "
               "[--max-len N] [--replay] SEED_FILE|DIR...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string targetName = argv[1];
  const lsfuzz::Target* target = lsfuzz::FindTarget(targetName);
  if (!target) return Usage();
  double seconds = 5;
  long long runs = -1;
  uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  size_t maxLen = 1 << 20;
  bool replay = false;
  fs::path crashes = fs::current_path();
  std::vector<std::string> paths;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "ls_fuzz: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    try {
      if (a == "--seconds") seconds = std::stod(value());
      else if (a == "--runs") runs = std::stoll(value());
      else if (a == "--seed") seed = std::stoull(value());
      else if (a == "--max-len") maxLen = std::stoull(value());
      else if (a == "--crashes") crashes = value();
      else if (a == "--replay") replay = true;
      else if (a.rfind("--", 0) == 0) return Usage();
      else paths.push_back(a);
    } catch (const std::exception&) {
      std::cerr << "ls_fuzz: " << a << ": not a number\n";
      return 2;
    }
  }
  if (paths.empty()) return Usage();
  const auto inputs = ReadInputs(paths);
  if (inputs.empty()) {
    std::cerr << "ls_fuzz: no inputs\n";
    return 2;
  }
  InstallHandlers();
  target->setUp();

  std::string current;
  gInput = &current;
  auto runOne = [&](const std::string& in, const std::string& name) {
    current = in;
    gCrashPath = (crashes / ("crash-" + targetName + "-" + Hex(Hash(in)))).string();
    ::alarm(10);
    std::string unexpected;
    try {
      target->run(in);
    } catch (const std::exception& e) {
      unexpected = e.what();
    } catch (...) {
      unexpected = "an exception that is not a std::exception";
    }
    ::alarm(0);
    if (!unexpected.empty()) {
      if (unexpected.size() > 400) unexpected = unexpected.substr(0, 400) + "...";
      WriteCrash(("unexpected exception: " + unexpected).c_str());
      std::cerr << "ls_fuzz: from " << name << "\n";
      std::exit(1);
    }
  };

  long long n = 0;
  const auto began = std::chrono::steady_clock::now();
  for (auto& [name, text] : inputs) {
    runOne(text, name);
    ++n;
  }
  if (!replay) {
    Mutator m(seed, target->tokens, maxLen);
    while ((runs < 0 || n < runs) &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() < seconds) {
      const auto& base = inputs[m.Below(inputs.size())];
      runOne(m.Mutate(base.second, inputs), "a mutation of " + base.first);
      ++n;
    }
  }
  target->tearDown();
  gInput = nullptr;
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::cout << "ls_fuzz " << targetName << ": " << n << " inputs (" << inputs.size() << " from files) in " << took
            << " s, seed " << seed << ", no crash\n";
  return 0;
}
