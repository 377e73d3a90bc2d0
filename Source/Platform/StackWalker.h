#pragma once

#include <cstddef>
#include <cstdint>

// Turns the stack of the calling thread into readable text: a report of the
// symbol set-up, one line per loaded module and one line per stack frame with
// its module and function name. Every report becomes one line of text handed to
// the virtual writeOutput, so a subclass decides where the text goes.
//
// Built to run inside a crash signal handler: frames come from the C library's
// backtrace(), modules from dl_iterate_phdr, and names from the dynamic symbol
// tables (dladdr) or else from the module file's full symbol table, read with
// plain file reads; lines are formatted into fixed buffers without printf. Only
// demangling allocates. Frames in a stripped module without exported names show
// the address and the module. Walks share static buffers (the frame record is too
// big for an alternate signal stack): two must not run at the same time.
class StackWalker
{
public:
    enum FrameKind
    {
        First = 0,
        Next = 1,
        Last = 2,
    };

    // Longest text of a record field or of one output line, terminating zero
    // included; longer texts are cut.
    static constexpr std::size_t kTextSize = 1024;
    // The walk stops after this many frames, so a damaged stack cannot keep the
    // crash handler busy.
    static constexpr int kMaxFrames = 128;

    struct FrameRecord
    {
        uint64_t address = 0;
        char name[kTextSize] = {};
        char undecoratedName[kTextSize] = {};     // without parameters
        char undecoratedFullName[kTextSize] = {}; // with parameters
        uint64_t offsetFromSymbol = 0;
        uint32_t offsetFromLine = 0;
        uint32_t lineNumber = 0;
        char lineFileName[kTextSize] = {};
        uint32_t symType = 0;
        const char* symTypeString = nullptr;
        char moduleName[kTextSize] = {};
        uint64_t baseOfImage = 0;
        char loadedImageName[kTextSize] = {};
    };

    StackWalker() = default;
    virtual ~StackWalker() = default;

    StackWalker(const StackWalker&) = delete;
    StackWalker& operator=(const StackWalker&) = delete;

    // Reports the symbol set-up and the modules (once per walker), then the frames
    // of the calling thread. faultAddress, when given, is the program counter of the
    // interrupted instruction: the frames above it (the signal handler's own) are
    // left out. Returns false when no frame could be read.
    bool walkStack(const void* faultAddress = nullptr);

    // The symbol set-up report and the module list; walkStack runs it on first use.
    bool loadSymbols();

protected:
    virtual void reportSymbolInit(const char* searchPath, int symOptions, const char* userName);
    virtual void reportModule(const char* image, const char* module, uint64_t baseAddress, uint32_t size,
                              uint32_t result, const char* symType, const char* pdbName, uint64_t fileVersion);
    virtual void reportFrame(FrameKind kind, const FrameRecord& frame);
    virtual void reportError(const char* function, int errorCode, uint64_t address);
    // Receives every line; this default writes it to standard error.
    virtual void writeOutput(const char* text);

private:
    void describeFrame(uint64_t address, bool interrupted, FrameRecord& frame);

    bool mSymbolsLoaded = false;
};
