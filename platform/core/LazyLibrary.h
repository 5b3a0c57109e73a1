#pragma once
#include <mutex>
#include <string>

namespace velunta {

// A system library opened on first use rather than at start: one that only some of the work
// needs (the network, picture and sound codecs), so that the app shows its first frame without
// waiting for the library and the dozens it pulls in. Opened once, from any thread; later callers
// wait for the first. The functions are bound into a table of the library's own types:
//
//   static LazyLibrary library("libcurl.so.4");
//   if (library.open()) library.bind(api.easy_init, "curl_easy_init");
class LazyLibrary {
public:
    // Whether opening waits for the first frame (below): the libraries that frame draws with
    // cannot.
    enum class Start { AfterFirstFrame, ForFirstFrame };
    explicit LazyLibrary(std::string soname, Start start = Start::AfterFirstFrame)
        : m_soname(std::move(soname)), m_start(start) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Whether the library is open (opening it the first time).
    bool open();
    // Sets `fn` to the library's function `name`; false (error() says which) when it has none.
    template <class Fn>
    bool bind(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(symbol(name));
        return fn != nullptr;
    }
    const std::string& soname() const { return m_soname; }
    // Why the library or a function of it is not there.
    const std::string& error() const { return m_error; }

    // Start-up: a library opened from another thread than the one that calls this waits for
    // firstFrameShown(), at most FIRST_FRAME_WAIT_MS. Mapping a library and its dozens of
    // dependencies holds the process's memory map, which the first frame's fresh pages need:
    // opened side by side, the two take twice as long. Called once by the app at its start.
    static void holdOpeningUntilFirstFrame();
    static void firstFrameShown();
    static constexpr int FIRST_FRAME_WAIT_MS = 500;

private:
    void* symbol(const char* name);

    std::string m_soname;
    Start m_start;
    std::once_flag m_once;
    void* m_handle { nullptr };
    std::string m_error;
};

} // namespace velunta

// A table of a library's functions, each field named after the function without its prefix and of
// that function's own type, all bound at once by a list of the functions:
//   #define MY_FUNCTIONS(X) X(my_, init) X(my_, quit)
//   struct MyApi { MY_FUNCTIONS(VELUNTA_LAZY_FIELD) };
//   MyApi api; LazyLibrary lib("libmy.so.1");
//   const bool ok = lib.open() MY_FUNCTIONS(VELUNTA_LAZY_BIND);   // uses `lib` and `api`
// The name looked up is the one the library's header maps the function to (a header may rename a
// function, e.g. for large files).
#define VELUNTA_LAZY_STRING(x) VELUNTA_LAZY_STRING_(x)
#define VELUNTA_LAZY_STRING_(x) #x
#define VELUNTA_LAZY_FIELD(prefix, name) decltype(&::prefix##name) name {};
#define VELUNTA_LAZY_BIND(prefix, name) &&lib.bind(api.name, VELUNTA_LAZY_STRING(prefix##name))
