/*
 * Writes a text report of the calling thread's stack, one line at a time. walkStack first has
 * loadSymbols list the modules, then collects return addresses with backtrace, and describeFrame
 * turns each into a record that reportFrame prints. Names come from the dynamic symbol table
 * through dladdr1, or from the module file's own symbol table when that gives none. The report
 * methods format a line and pass it to writeOutput, so overriding that one method redirects
 * everything. The frame record, symbol name, executable path and symbol chunk are static buffers
 * shared by all walkers.
 */
#include "Platform/StackWalker.h"

#include "Platform/ReportLine.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace
{
// The target must hold kTextSize bytes. At most 1023 characters are copied, the result is always
// terminated, and a null source gives an empty string.
void copyText(char* to, const char* from)
{
    std::size_t i = 0;
    for (; from && from[i] && i + 1 < StackWalker::kTextSize; ++i)
    {
        to[i] = from[i];
    }
    to[i] = '\0';
}

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The executable's path: dl_iterate_phdr and dladdr give it an empty name.
const char* executablePath()
{
    static char path[StackWalker::kTextSize];
    // readlink adds no terminating zero, hence the byte held back. On failure the length is -1 and
    // the path becomes empty.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    path[length > 0 ? length : 0] = '\0';
    return path;
}

// Module lines name what is always there: the dynamic symbol table.
const char* const kSymbolTypeName = "-exported-";
// A frame named from the file's full symbol table.
const char* const kFullSymbolTypeName = "SYM";

// A short read counts as failure, so callers never use a half-filled structure. pread takes its
// own offset, so the order of reads does not matter.
bool readAt(int fd, void* buffer, std::size_t size, uint64_t offset)
{
    return pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Finds the function containing `offset` (an address less the module's load bias)
// in the full symbol table (.symtab) of the ELF file at `path`, which unstripped
// builds keep for functions that are not exported. Only open, pread and close are
// used, so it may run in a signal handler. Returns false for a stripped file.
bool findInSymbolTable(const char* path, uint64_t offset, char* name, uint64_t& symbolStart)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    bool found = false;
    ElfW(Ehdr) header;
    ElfW(Shdr) symbols = {};
    ElfW(Shdr) strings = {};
    // The section header size must match this build's structure, because the headers are read
    // straight into it; a file of the other word size is turned away here.
    if (readAt(fd, &header, sizeof(header), 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_shentsize == sizeof(ElfW(Shdr)))
    {
        // The scan stops with the symbol table's header still in symbols. If no section matches,
        // symbols holds some other type, which is why the type is tested again below.
        for (unsigned i = 0; i < header.e_shnum && symbols.sh_type != SHT_SYMTAB; ++i)
        {
            if (!readAt(fd, &symbols, sizeof(symbols), header.e_shoff + uint64_t(i) * sizeof(ElfW(Shdr))))
            {
                break;
            }
        }
        // In a symbol table's header, sh_link is the index of the section that holds its names.
        if (symbols.sh_type == SHT_SYMTAB && symbols.sh_entsize == sizeof(ElfW(Sym)) &&
            readAt(fd, &strings, sizeof(strings), header.e_shoff + uint64_t(symbols.sh_link) * sizeof(ElfW(Shdr))))
        {
            // Static to keep several kilobytes off a small signal stack. 600 symbols are read as
            // 256, 256 and 88.
            static ElfW(Sym) chunk[256];
            const uint64_t count = symbols.sh_size / sizeof(ElfW(Sym));
            ElfW(Sym) best = {};
            for (uint64_t first = 0; first < count && !found; first += 256)
            {
                const uint64_t n = count - first < 256 ? count - first : 256;
                if (!readAt(fd, chunk, n * sizeof(ElfW(Sym)), symbols.sh_offset + first * sizeof(ElfW(Sym))))
                {
                    break;
                }
                for (uint64_t i = 0; i < n; ++i)
                {
                    const ElfW(Sym)& symbol = chunk[i];
                    // A symbol at 0x1200 with size 0x40 covers 0x1200 to 0x123f. Size 0 is taken
                    // as 1, so such a symbol matches only its exact start. Undefined symbols have
                    // value 0 and are skipped.
                    if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_value != 0 &&
                        symbol.st_value <= offset && offset < symbol.st_value + (symbol.st_size ? symbol.st_size : 1))
                    {
                        best = symbol;
                        found = true;
                        break;
                    }
                }
            }
            if (found)
            {
                // The name's length is not known, so up to 1023 bytes are read. They may run on
                // into the following names, but the zero that ends this one ends the string.
                const ssize_t length = pread(fd, name, StackWalker::kTextSize - 1,
                                             static_cast<off_t>(strings.sh_offset + best.st_name));
                name[length > 0 ? length : 0] = '\0';
                name[StackWalker::kTextSize - 1] = '\0';
                symbolStart = best.st_value;
                // An empty name is no use to the caller, so it counts as not found.
                found = name[0] != '\0';
            }
        }
    }
    close(fd);
    return found;
}

} // namespace

bool StackWalker::loadSymbols()
{
    if (mSymbolsLoaded)
    {
        return true;
    }
    const char* user = std::getenv("USER");
    reportSymbolInit("", 0, user ? user : "");

    // The callback cannot capture anything, since dl_iterate_phdr takes a plain function pointer;
    // the walker and the count travel through its data argument.
    struct Context
    {
        StackWalker* walker;
        int count;
    } context{this, 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            Context& visit = *static_cast<Context*>(data);
            // The module spans its loadable segments.
            uint64_t low = UINT64_MAX;
            uint64_t high = 0;
            // Segments 0x0-0x1000 and 0x3000-0x4800 give low 0 and high 0x4800, so the reported
            // size is 0x4800, gaps included.
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD)
                {
                    low = segment.p_vaddr < low ? segment.p_vaddr : low;
                    const uint64_t end = segment.p_vaddr + segment.p_memsz;
                    high = end > high ? end : high;
                }
            }
            if (high == 0)
            {
                // Returning 0 continues with the next module; any other value would end the
                // iteration.
                return 0;
            }
            const char* image = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : executablePath();
            visit.walker->reportModule(image, baseName(image), info->dlpi_addr + low,
                                       static_cast<uint32_t>(high - low), 0, kSymbolTypeName, "", 0);
            ++visit.count;
            return 0;
        },
        &context);
    // If no module was reported the flag stays false, and the next walk tries again.
    mSymbolsLoaded = context.count > 0;
    return mSymbolsLoaded;
}

void StackWalker::describeFrame(uint64_t address, bool interrupted, FrameRecord& frame)
{
    frame.address = address;
    // A return address can lie past the end of its function (a call to a function
    // that does not return): look up the call instruction instead.
    const uint64_t lookup = interrupted || address == 0 ? address : address - 1;
    Dl_info info;
    link_map* module = nullptr;
    if (dladdr1(reinterpret_cast<void*>(lookup), &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0)
    {
        reportError("dladdr", 0, address);
        // The record keeps only its address, so reportFrame still prints a line, with placeholders
        // for module and function.
        return;
    }
    // The main program's link map has no file name.
    const bool mainProgram = module == nullptr || module->l_name == nullptr || module->l_name[0] == '\0';
    const char* image = !mainProgram && info.dli_fname && *info.dli_fname ? info.dli_fname : executablePath();
    copyText(frame.loadedImageName, image);
    copyText(frame.moduleName, baseName(image));
    frame.baseOfImage = reinterpret_cast<uint64_t>(info.dli_fbase);
    frame.symTypeString = kSymbolTypeName;
    frame.symType = 4;
    static char symbolName[kTextSize];
    const char* mangled = info.dli_sname;
    uint64_t symbolStart = reinterpret_cast<uint64_t>(info.dli_saddr);
    const uint64_t loadBias = module ? module->l_addr : 0;
    // The file's table holds addresses before loading, so the load bias is taken off for the
    // search and added back to the result. With bias 0x10000, lookup 0x11210 is searched as
    // 0x1210; a start of 0x1200 becomes 0x11200, and the offset from the symbol is 0x10.
    if (mangled == nullptr && findInSymbolTable(image, lookup - loadBias, symbolName, symbolStart))
    {
        mangled = symbolName;
        symbolStart += loadBias;
        frame.symTypeString = kFullSymbolTypeName;
        frame.symType = 6;
    }
    if (mangled == nullptr)
    {
        return;
    }
    copyText(frame.name, mangled);
    frame.offsetFromSymbol = lookup - symbolStart;
    // Starts as a failure so that a name without the "_Z" prefix, which is never demangled, is
    // copied as it stands.
    int status = -1;
    char* demangled =
        std::strncmp(mangled, "_Z", 2) == 0 ? abi::__cxa_demangle(mangled, nullptr, nullptr, &status) : nullptr;
    copyText(frame.undecoratedFullName, status == 0 && demangled ? demangled : mangled);
    // __cxa_demangle allocates its result with malloc and leaves freeing it to the caller; a null
    // pointer is harmless here.
    std::free(demangled);
    // The short form ends before the parameter list (the first "(" outside
    // template arguments).
    copyText(frame.undecoratedName, frame.undecoratedFullName);
    int depth = 0;
    for (char* c = frame.undecoratedName; *c; ++c)
    {
        depth += *c == '<' ? 1 : *c == '>' ? -1 : 0;
        // "Map<int(char)>::find(int)" becomes "Map<int(char)>::find", as the first parenthesis
        // lies at depth 1. A parenthesis at the very start is passed over, so "(anonymous
        // namespace)::run(int)" keeps its name.
        if (*c == '(' && depth == 0 && c != frame.undecoratedName)
        {
            *c = '\0';
            break;
        }
    }
}

bool StackWalker::walkStack(const void* faultAddress)
{
    loadSymbols();
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    if (count <= 0)
    {
        reportError("backtrace", 0, 0);
        return false;
    }
    int start = 0;
    // If the fault address is not among the frames, start stays 0 and the whole stack is reported.
    // With the address at index 2, frames 0 and 1 are left out.
    for (int i = 0; faultAddress && i < count; ++i)
    {
        if (frames[i] == faultAddress)
        {
            start = i;
            break;
        }
    }
    // Static so that the alternate signal stack need not hold it.
    static FrameRecord frame;
    for (int i = start; i < count; ++i)
    {
        // The record outlives each pass, so it is reset to keep one frame's names out of the next.
        frame = FrameRecord();
        describeFrame(reinterpret_cast<uint64_t>(frames[i]), faultAddress && i == start, frame);
        reportFrame(i == start ? First : Next, frame);
    }
    // Marks the end for overriding classes and repeats the final frame's record; the default
    // reportFrame prints nothing for it.
    reportFrame(Last, frame);
    // A full array may mean that deeper frames were cut off, though a stack of exactly 128 frames
    // also lands here.
    if (count == kMaxFrames)
    {
        reportError("backtrace: frame limit reached", kMaxFrames, frame.address);
    }
    return true;
}

void StackWalker::reportSymbolInit(const char* searchPath, int symOptions, const char* userName)
{
    platform::ReportLine line;
    line << "SymInit: Symbol-SearchPath: '" << searchPath << "', symOptions: ";
    line.decimal(symOptions) << ", UserName: '" << userName << "'\n";
    writeOutput(line.text());

    utsname system;
    if (uname(&system) == 0)
    {
        // The kernel release "6.1.0-18-amd64" gives the three version numbers.
        int64_t numbers[3] = {0, 0, 0};
        const char* c = system.release;
        // Parsing stops at the first character that is neither digit nor dot, and numbers not
        // reached stay 0: "6.1-rc3" gives 6, 1, 0.
        for (int i = 0; i < 3 && *c; ++i)
        {
            for (; *c >= '0' && *c <= '9'; ++c)
            {
                numbers[i] = numbers[i] * 10 + (*c - '0');
            }
            if (*c == '.')
            {
                ++c;
            }
            else
            {
                break;
            }
        }
        platform::ReportLine os;
        os << "OS-Version: ";
        os.decimal(numbers[0]) << ".";
        os.decimal(numbers[1]) << ".";
        os.decimal(numbers[2]) << " (" << system.sysname << " " << system.release << " " << system.version
                               << " " << system.machine << ") 0x0-0x0\n";
        writeOutput(os.text());
    }
}

void StackWalker::reportModule(const char* image, const char* module, uint64_t baseAddress, uint32_t size,
                               uint32_t result, const char* symType, const char* pdbName, uint64_t fileVersion)
{
    platform::ReportLine line;
    line << image << ":" << module << " (";
    line.address(baseAddress) << "), size: ";
    line.decimal(size) << " (result: ";
    line.decimal(result) << "), SymType: '" << symType << "', PDB: '" << pdbName << "'";
    // The version packs four 16-bit numbers, highest first: 0x0001000200030004 prints as 1.2.3.4.
    // Zero means no version, and the part is left out.
    if (fileVersion != 0)
    {
        line << ", fileVersion: ";
        line.decimal((fileVersion >> 48) & 0xFFFF) << ".";
        line.decimal((fileVersion >> 32) & 0xFFFF) << ".";
        line.decimal((fileVersion >> 16) & 0xFFFF) << ".";
        line.decimal(fileVersion & 0xFFFF);
    }
    line << "\n";
    writeOutput(line.text());
}

void StackWalker::reportFrame(FrameKind kind, const FrameRecord& frame)
{
    if (kind == Last || frame.address == 0)
    {
        return;
    }
    // Takes the most detailed name that is filled in. describeFrame leaves all three empty when no
    // symbol was found.
    const char* shown = frame.undecoratedFullName[0]   ? frame.undecoratedFullName
                        : frame.undecoratedName[0] ? frame.undecoratedName
                        : frame.name[0]            ? frame.name
                                                   : "(function-name not available)";
    platform::ReportLine line;
    if (frame.lineFileName[0])
    {
        line << frame.lineFileName << " (";
        line.decimal(frame.lineNumber) << "): " << shown << "\n";
    }
    else
    {
        line.address(frame.address) << " (" << (frame.moduleName[0] ? frame.moduleName : "(module-name not available)")
                                    << "): (filename not available): " << shown << "\n";
    }
    writeOutput(line.text());
}

void StackWalker::reportError(const char* function, int errorCode, uint64_t address)
{
    platform::ReportLine line;
    line << "ERROR: " << function << ", GetLastError: ";
    // The number is whatever the caller passes: walkStack gives the frame limit here when the
    // array is full, and 0 when backtrace fails.
    line.decimal(errorCode) << " (Address: ";
    line.address(address) << ")\n";
    writeOutput(line.text());
}

void StackWalker::writeOutput(const char* text)
{
    const std::size_t length = std::strlen(text);
    // write() may be called in a signal handler, unlike the buffered stdio functions.
    if (write(STDERR_FILENO, text, length) < 0)
    {
        return; // nowhere left to report it
    }
}
