// The driver of our fuzz targets: replays inputs, or fuzzes with coverage
// feedback (see FuzzTarget.h for targets, scripts/fuzz for the usual way in).
//
//   fuzz_<target> [FILE or FOLDER ...]                 replays every input once
//   fuzz_<target> --fuzz --work=DIR [options] [SEEDS]  fuzzes
//     --seconds=N     how long (60)
//     --timeout=S     the longest one input may run (10)
//     --memory-mb=N   the most heap one input may take (1024)
//     --max-len=N     the longest input made (twice the longest seed, 4096 at least)
//     --dict=FILE     words for the mutator (libFuzzer/AFL format)
//     --seed=N        of the random numbers (the time)
//     --max-findings=N  stop after this many distinct failures (20)
//
// Fuzzing: a supervisor process forks a worker that runs the seeds and then
// mutated inputs in a loop. An input that reaches new coverage is kept in
// DIR/corpus. The supervisor watches each input's time and the worker's
// memory; a worker that crashes (a sanitizer report, an abort), runs out of
// time or takes too much memory leaves its input in DIR/findings with the
// report beside it, and a new worker takes over where it stopped. What was
// covered lives in memory the two share, so nothing is lost in the restart.

#include "fuzz/driver/Coverage.h"
#include "fuzz/driver/FuzzTarget.h"
#include "fuzz/driver/Mutator.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
void __sanitizer_print_stack_trace();
void __sanitizer_set_death_callback(void (*callback)());

// Crashes end in abort (with a report), so that the supervisor sees them;
// leaks are looked for when replaying, not in the fuzzing loop; a small
// quarantine keeps a worker's memory near what its inputs use.
const char* __asan_default_options() {
  return "abort_on_error=1:handle_abort=1:quarantine_size_mb=32:allocator_may_return_null=0";
}
const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1:abort_on_error=1";
}
}
#endif

namespace tarnovel::fuzz {
namespace {

namespace fs = std::filesystem;

std::uint64_t nowNanoseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ULL;
  return hash;
}

std::string hexHash(const Bytes& bytes) {
  return fmt::format("{:016x}", fnv1a(bytes.data(), bytes.size()));
}

std::optional<Bytes> readBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool writeBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// The regular files named (folders: the files directly in them, hidden ones
// skipped), each folder's in name order.
std::vector<fs::path> inputFiles(const std::vector<std::string>& arguments) {
  std::vector<fs::path> files;
  for (const auto& argument : arguments) {
    std::error_code error;
    if (fs::is_directory(argument, error)) {
      std::vector<fs::path> inFolder;
      for (const auto& entry : fs::directory_iterator(argument, error))
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
          inFolder.push_back(entry.path());
      std::sort(inFolder.begin(), inFolder.end());
      files.insert(files.end(), inFolder.begin(), inFolder.end());
    } else if (fs::is_regular_file(argument, error)) {
      files.emplace_back(argument);
    }
  }
  return files;
}

void runOne(const Bytes& input) {
  // A buffer of exactly the input's size, so that a read past its end is caught.
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[std::max<std::size_t>(input.size(), 1)]);
  if (!input.empty()) std::memcpy(copy.get(), input.data(), input.size());
  LLVMFuzzerTestOneInput(copy.get(), input.size());
}

// ---------------------------------------------------------------------------
// Replaying

char replayedName[512];

void sayWhichInput() {
  const char prefix[] = "\n*** The input that failed: ";
  [[maybe_unused]] auto ignored = ::write(2, prefix, sizeof prefix - 1);
  ignored = ::write(2, replayedName, std::strlen(replayedName));
  ignored = ::write(2, "\n", 1);
}

[[maybe_unused]] void onFatalSignal(int signal) {
  sayWhichInput();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

int replay(const std::vector<std::string>& arguments) {
  const auto files = inputFiles(arguments);
  if (files.empty()) {
    std::fprintf(stderr, "No inputs to replay in the given files and folders.\n");
    return 1;
  }
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(sayWhichInput);
#else
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, onFatalSignal);
#endif
  const auto start = std::chrono::steady_clock::now();
  for (const auto& file : files) {
    std::snprintf(replayedName, sizeof replayedName, "%s", file.c_str());
    auto bytes = readBytes(file);
    if (!bytes) {
      std::fprintf(stderr, "Cannot read %s.\n", file.c_str());
      return 1;
    }
    runOne(*bytes);
    clearScratchFolder();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("Replayed %zu inputs in %.2f s.\n", files.size(), seconds);
  return 0;
}

// ---------------------------------------------------------------------------
// Fuzzing

struct Options {
  fs::path work;
  std::vector<std::string> seeds;
  double seconds = 60;
  double timeout = 10;
  std::size_t memoryMegabytes = 1024;
  std::size_t maxLength = 0;
  std::string dictionary;
  std::uint64_t seed = 0;
  std::size_t maxFindings = 20;
};

// What the supervisor and its worker share.
struct Shared {
  SeenCoverage seen;
  std::uint64_t recentBlocks[kRecentBlocks];
  std::uint64_t recentPosition;
  std::atomic<std::uint64_t> executions;
  std::atomic<std::uint64_t> runStarted;  // nanoseconds; 0 between inputs
  std::atomic<std::uint64_t> corpusSize;
  std::atomic<std::uint64_t> edges;
  std::atomic<std::uint64_t> initialInputsStarted;
  std::atomic<std::uint64_t> inputSize;
  std::atomic<bool> outOfMemory;
  std::uint8_t input[1];  // inputSize bytes, up to maxLength
};

constexpr int kOutOfMemoryExit = 77;

#if defined(__SANITIZE_ADDRESS__)
// Signed: blocks made before the hooks were installed are freed too.
std::atomic<std::int64_t> heapInUse{0};
std::atomic<std::int64_t> heapLimit{0};  // 0: not watching
std::size_t heapAllowance = 0;
Shared* watchedShared = nullptr;

void onMalloc(const volatile void*, std::size_t size) {
  const std::int64_t now = heapInUse.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed) +
                           static_cast<std::int64_t>(size);
  const std::int64_t limit = heapLimit.load(std::memory_order_relaxed);
  if (limit != 0 && now > limit) {
    heapLimit = 0;
    std::fprintf(stderr, "==%d== ERROR: the input took more than its %zu MB of heap (%zu bytes asked now)\n",
                 ::getpid(), heapAllowance >> 20, size);
    __sanitizer_print_stack_trace();
    if (watchedShared) watchedShared->outOfMemory = true;
    std::fflush(stderr);
    ::_exit(kOutOfMemoryExit);
  }
}

void onFree(const volatile void* pointer) {
  if (pointer)
    heapInUse.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer)),
                        std::memory_order_relaxed);
}
#endif

class Worker {
 public:
  Worker(Shared& shared, const Options& options, std::uint64_t deadline, std::uint64_t seed)
      : shared_(shared), options_(options), deadline_(deadline), mutator_(seed), random_(seed) {}

  [[noreturn]] void run() {
    setBlockMap(&shared_.seen);
    setRecentBlocks(shared_.recentBlocks, &shared_.recentPosition);
#if defined(__SANITIZE_ADDRESS__)
    watchedShared = &shared_;
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#endif
    if (!options_.dictionary.empty() && !mutator_.addDictionary(options_.dictionary))
      std::fprintf(stderr, "Cannot read the dictionary %s.\n", options_.dictionary.c_str());
    loadCorpus();
    while (nowNanoseconds() < deadline_) {
      const Bytes& base = pick();
      const Bytes& other = corpus_[random_() % corpus_.size()];
      Bytes input = mutator_.mutate(base, other, options_.maxLength);
      if (execute(input)) keep(std::move(input));
    }
    std::fflush(nullptr);
    ::_exit(0);  // no leak check of the fuzzing loop's own memory
  }

 private:
  // Seeds and the kept inputs of earlier sessions: each is run once (for its
  // coverage) unless an earlier worker of this session ran it already.
  void loadCorpus() {
    std::vector<std::string> sources = options_.seeds;
    sources.push_back((options_.work / "corpus").string());
    const auto files = inputFiles(sources);
    for (std::size_t index = 0; index < files.size(); ++index) {
      auto bytes = readBytes(files[index]);
      if (!bytes) continue;
      if (bytes->size() > options_.maxLength) bytes->resize(options_.maxLength);
      if (index >= shared_.initialInputsStarted) {
        // Counted before it runs: an input that crashes is not run again.
        shared_.initialInputsStarted = index + 1;
        execute(*bytes);
      }
      corpus_.push_back(std::move(*bytes));
    }
    if (corpus_.empty()) corpus_.emplace_back();
    shared_.corpusSize = corpus_.size();
  }

  // Newer inputs are picked more often: they are where the search stands.
  const Bytes& pick() {
    if (random_() % 4 == 0 && corpus_.size() > 16) return corpus_[corpus_.size() - 1 - random_() % 16];
    return corpus_[random_() % corpus_.size()];
  }

  // Runs an input; true when it reached new coverage.
  bool execute(const Bytes& input) {
    if (!input.empty()) std::memcpy(shared_.input, input.data(), input.size());
    shared_.inputSize = input.size();
#if defined(__SANITIZE_ADDRESS__)
    heapAllowance = options_.memoryMegabytes << 20;
    heapLimit = heapInUse.load() + static_cast<std::int64_t>(heapAllowance);
#endif
    shared_.runStarted = nowNanoseconds();
    beginRun();
    runOne(input);
    endRun();
    shared_.runStarted = 0;
#if defined(__SANITIZE_ADDRESS__)
    heapLimit = 0;
#endif
    clearScratchFolder();
    ++shared_.executions;
    if (!mergeRun(shared_.seen)) return false;
    shared_.edges = countEdges(shared_.seen);
    return true;
  }

  void keep(Bytes input) {
    writeBytes(options_.work / "corpus" / hexHash(input), input);
    corpus_.push_back(std::move(input));
    shared_.corpusSize = corpus_.size();
  }

  Shared& shared_;
  const Options& options_;
  std::uint64_t deadline_;
  Mutator mutator_;
  std::mt19937_64 random_;
  std::vector<Bytes> corpus_;
};

// A failure's identity: the first frames of its report that are not the
// sanitizer's, abort's or fatal's own, or else its fatal message, or else
// the last blocks it ran.
std::string failureSignature(const std::string& report, const Shared& shared) {
  std::istringstream lines(report);
  std::string line;
  std::vector<std::string> frames;
  static const char* const kPassedOver[] = {"abort",     "raise",        "__GI_",   "fatal",
                                            "sanitizer", "__asan",       "__ubsan", "Die",
                                            "onMalloc",  "pthread_kill", "libc.so"};
  while (std::getline(lines, line) && frames.size() < 3) {
    const auto hash = line.find('#');
    const auto in = line.find(" in ");
    if (hash == std::string::npos || in == std::string::npos) continue;
    std::string function = line.substr(in + 4);
    function = function.substr(0, function.find(' '));
    if (std::none_of(std::begin(kPassedOver), std::end(kPassedOver),
                     [&](const char* word) { return function.find(word) != std::string::npos; }))
      frames.push_back(function);
  }
  if (!frames.empty()) {
    std::string joined;
    for (const auto& frame : frames) joined += frame + "|";
    return joined;
  }
  if (auto fatal = report.find("Fatal"); fatal != std::string::npos)
    return report.substr(fatal, report.find('\n', fatal) - fatal);
  std::set<std::uint64_t> recent(std::begin(shared.recentBlocks), std::end(shared.recentBlocks));
  std::string joined;
  for (auto pc : recent) joined += fmt::format("{:x}|", pc);
  return joined;
}

std::string readText(const fs::path& path) {
  auto bytes = readBytes(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::size_t residentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::optional<Options> parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (const auto& argument : arguments) {
    auto value = [&](std::string_view name) -> std::optional<std::string> {
      const std::string prefix = "--" + std::string(name) + "=";
      if (!argument.starts_with(prefix)) return std::nullopt;
      return argument.substr(prefix.size());
    };
    try {
      if (argument == "--fuzz") continue;
      if (auto v = value("work"))
        options.work = *v;
      else if (auto v = value("seconds"))
        options.seconds = std::stod(*v);
      else if (auto v = value("timeout"))
        options.timeout = std::stod(*v);
      else if (auto v = value("memory-mb"))
        options.memoryMegabytes = std::stoul(*v);
      else if (auto v = value("max-len"))
        options.maxLength = std::stoul(*v);
      else if (auto v = value("dict"))
        options.dictionary = *v;
      else if (auto v = value("seed"))
        options.seed = std::stoull(*v);
      else if (auto v = value("max-findings"))
        options.maxFindings = std::stoul(*v);
      else if (argument.starts_with("--")) {
        std::fprintf(stderr, "Unknown option %s.\n", argument.c_str());
        return std::nullopt;
      } else
        options.seeds.push_back(argument);
    } catch (const std::exception&) {
      std::fprintf(stderr, "Bad value in %s.\n", argument.c_str());
      return std::nullopt;
    }
  }
  if (options.work.empty()) {
    std::fprintf(stderr, "Fuzzing needs --work=FOLDER.\n");
    return std::nullopt;
  }
  return options;
}

int fuzz(const std::vector<std::string>& arguments, const std::string& name) {
  auto parsed = parseOptions(arguments);
  if (!parsed) return 2;
  Options options = *parsed;
  fs::create_directories(options.work / "corpus");
  fs::create_directories(options.work / "findings");
  if (options.seed == 0) options.seed = nowNanoseconds();
  if (options.maxLength == 0) {
    std::size_t longest = 0;
    for (const auto& file : inputFiles(options.seeds))
      longest = std::max<std::size_t>(longest, fs::file_size(file));
    options.maxLength = std::clamp<std::size_t>(2 * longest, 4096, 1 << 20);
  }

  const std::size_t sharedSize = sizeof(Shared) + options.maxLength;
  void* memory = ::mmap(nullptr, sharedSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    std::perror("mmap");
    return 2;
  }
  auto* shared = new (memory) Shared{};

  const std::uint64_t start = nowNanoseconds();
  const std::uint64_t deadline = start + static_cast<std::uint64_t>(options.seconds * 1e9);
  const fs::path log = options.work / "worker.log";
  std::map<std::string, std::string> signatures;  // signature: finding's file
  std::map<std::string, std::size_t> findingsByKind{{"crash", 0}, {"timeout", 0}, {"oom", 0}};
  std::size_t duplicates = 0;
  std::uint64_t lastReport = start;
  int restarts = 0;

  auto report = [&](const char* state) {
    const double elapsed = static_cast<double>(nowNanoseconds() - start) / 1e9;
    const auto executions = shared->executions.load();
    std::printf(
        "[%s] %s %.0f s: %llu executions (%.0f/s), %llu edges, %zu blocks, corpus %llu, findings %zu "
        "(crash %zu, timeout %zu, oom %zu; %zu repeated)\n",
        name.c_str(), state, elapsed, static_cast<unsigned long long>(executions),
        static_cast<double>(executions) / std::max(elapsed, 1e-9),
        static_cast<unsigned long long>(shared->edges.load()), countBlocks(shared->seen),
        static_cast<unsigned long long>(shared->corpusSize.load()), signatures.size(),
        findingsByKind["crash"], findingsByKind["timeout"], findingsByKind["oom"], duplicates);
    std::fflush(stdout);
  };

  while (nowNanoseconds() < deadline && signatures.size() < options.maxFindings) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("fork");
      return 2;
    }
    if (pid == 0) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::close(fd);
      }
      Worker(*shared, options, deadline, options.seed + static_cast<std::uint64_t>(restarts)).run();
    }

    // Watch the worker: its input's time, its memory, the clock.
    const std::size_t residentLimit = 2 * (options.memoryMegabytes << 20) + (std::size_t{1} << 30);
    std::optional<std::string> killedFor;
    std::uint64_t abortSent = 0;
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      const std::uint64_t now = nowNanoseconds();
      const std::uint64_t started = shared->runStarted.load();
      if (!killedFor && started != 0 && now > started && now - started > options.timeout * 1e9) {
        killedFor = "timeout";
        abortSent = now;
        ::kill(pid, SIGABRT);  // the sanitizer writes where it was
      } else if (!killedFor && residentBytes(pid) > residentLimit) {
        killedFor = "oom";
        abortSent = now;
        ::kill(pid, SIGABRT);
      } else if (killedFor && now - abortSent > 2'000'000'000ULL) {
        ::kill(pid, SIGKILL);
      } else if (!killedFor && now > deadline + 30'000'000'000ULL) {
        killedFor = "stuck";
        ::kill(pid, SIGKILL);
      }
      if (now - lastReport > 10'000'000'000ULL) {
        report("running");
        lastReport = now;
      }
      ::usleep(10'000);
    }

    const bool cleanExit = !killedFor && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (cleanExit || killedFor == "stuck") break;
    if (shared->runStarted == 0 && !killedFor) {
      // Between inputs only the driver runs: its own fault, not the target's.
      std::fprintf(stderr, "[%s] the fuzz driver itself failed:\n%s\n", name.c_str(), readText(log).c_str());
      return 2;
    }
    const bool outOfMemory =
        shared->outOfMemory || (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryExit);
    const std::string kind = killedFor ? *killedFor : outOfMemory ? "oom" : "crash";
    shared->outOfMemory = false;
    const Bytes input(shared->input, shared->input + shared->inputSize.load());
    const std::string text = readText(log);
    const std::string signature = kind + ":" + failureSignature(text, *shared);
    if (signatures.contains(signature)) {
      ++duplicates;
    } else {
      const std::string file = kind + "-" + hexHash(input);
      writeBytes(options.work / "findings" / file, input);
      std::ofstream(options.work / "findings" / (file + ".txt")) << text;
      signatures.emplace(signature, file);
      ++findingsByKind[kind];
      std::printf("[%s] %s: findings/%s (%s)\n", name.c_str(), kind.c_str(), file.c_str(), signature.c_str());
    }
    ++restarts;
  }
  report("done");
  return signatures.empty() ? 0 : 3;
}

}  // namespace

// ---------------------------------------------------------------------------
// What targets share

namespace {
// This process's folder: "files" for the targets, "home" for TARNOVEL_HOME.
// Removed at exit (by the process that made it, not by a worker).
const fs::path& processFolder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp ? tmp : "/tmp";
    std::string pattern = base + "/tarnovel-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    static const pid_t owner = ::getpid();
    std::atexit([] {
      if (::getpid() == owner) {
        std::error_code error;
        fs::remove_all(processFolder(), error);
      }
    });
    fs::create_directories(fs::path(pattern) / "files");
    fs::create_directories(fs::path(pattern) / "home");
    return fs::path(pattern);
  }();
  return folder;
}
}  // namespace

const fs::path& scratchFolder() {
  static const fs::path folder = processFolder() / "files";
  return folder;
}

fs::path writeScratchFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  const fs::path path = scratchFolder() / name;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void clearScratchFolder() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(scratchFolder(), error))
    fs::remove_all(entry.path(), error);
}

}  // namespace tarnovel::fuzz

int main(int argc, char** argv) {
  using namespace tarnovel;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool fuzzing = std::find(arguments.begin(), arguments.end(), "--fuzz") != arguments.end();
  const std::string name = std::filesystem::path(argv[0]).filename().string();

  // Targets never touch the user's folders, and damaged input is expected.
  if (!std::getenv("TARNOVEL_HOME"))
    ::setenv("TARNOVEL_HOME", (fuzz::scratchFolder().parent_path() / "home").c_str(), 1);
  if (!std::getenv("TARNOVEL_LOG_LEVEL")) platform::setConsoleLogLevel(platform::LogLevel::fault);
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  return fuzzing ? fuzz::fuzz(arguments, name) : fuzz::replay(arguments);
}
