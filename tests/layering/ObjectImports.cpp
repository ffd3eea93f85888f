/*
 * Finds, in relocatable x86-64 ELF objects, the references to the functions a table of rows names,
 * and places each at a source file and line. symbolUses hands the objects to usesIn, up to four at
 * a time, all sharing one read-only Wanted built from the table. usesIn maps the object as an
 * ElfObject, and findUses walks its relocations into allocated sections: undefined symbols are
 * matched against the rows' C names or demangled C++ names, and, for rows looked up on demand, so
 * are the strings of the object's own read-only data that its code points at. Only when something
 * is found is .debug_line decoded into a LineTable, which turns each section and offset into a
 * file and line; relativeToRoot then writes the file below the source root. The results are
 * sorted, one use per place is kept, and describe words each one.
 */
#include "ObjectImports.h"

#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>


namespace tovimar::layering {

namespace fs = std::filesystem;

namespace {

// ---- matching ---------------------------------------------------------------------------

// The function `symbol` names, a thunk's too ("virtual thunk to std::...").
// What only describes a class keeps its words before the name ("vtable for
// ...", "typeinfo for ...": the sanitizers' checks of a call's type refer to
// those of the types it takes) and so names no function of a row.
std::string_view functionNamed(std::string_view symbol) {
    // Strips at most one thunk prefix so the function's own name is compared; "vtable for ..." and
    // "typeinfo for ..." pass through unchanged and so never start with a row's qualified name.
    for (std::string_view thunk : {"virtual thunk to ", "non-virtual thunk to ", "covariant return thunk to "})
        if (symbol.starts_with(thunk)) symbol.remove_prefix(thunk.size());
    return symbol;
}

// A name with "::" is matched as C++ (demangled, by prefix in rowNameOf); any other is matched as
// a C symbol, exactly.
bool isCppName(std::string_view name) { return name.find("::") != std::string_view::npos; }

std::string demangled(const char* symbol) {
    // Only Itanium-mangled names start with "_Z"; anything else is already readable and is
    // returned as it is.
    if (std::strncmp(symbol, "_Z", 2) != 0) return symbol;
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the free deleter; when it fails,
    // status is nonzero and the raw symbol is kept.
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(symbol);
}

// ---- the object file ---------------------------------------------------------------------

// A file mapped to be read (the objects of the whole program are hundreds of
// megabytes: mapped, not copied).
class MappedFile {
public:
    // Maps the whole file read-only; an empty file counts as unreadable (a zero-length map is not
    // made), and any failure throws with the path.
    explicit MappedFile(const fs::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        const bool readable = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0;
        void* map = readable ? ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                             : MAP_FAILED;
        // The descriptor is closed as soon as the map is made, since the mapping stays valid
        // without it.
        if (fd >= 0) ::close(fd);
        if (map == MAP_FAILED) throw std::runtime_error(path.string() + ": cannot be read");
        bytes_ = std::string_view(static_cast<const char*>(map), static_cast<std::size_t>(st.st_size));
    }
    // bytes_ is set whenever construction succeeds, because the constructor throws otherwise;
    // copying is deleted so the mapping is unmapped exactly once.
    ~MappedFile() { ::munmap(const_cast<char*>(bytes_.data()), bytes_.size()); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::string_view bytes() const { return bytes_; }

private:
    std::string_view bytes_;
};

// One relocatable ELF object (x86-64).
class ElfObject {
public:
    // The members are initialised in declaration order, so data_ views file_'s mapping; every
    // string_view and header reference this object hands out lives only as long as the object
    // does.
    explicit ElfObject(const fs::path& path) : path_(path), file_(path), data_(file_.bytes()) {
        if (data_.size() < sizeof(Elf64_Ehdr)) fail("too short for an ELF object");
        const auto& header = at<Elf64_Ehdr>(0);
        if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
            header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_type != ET_REL || header.e_machine != EM_X86_64)
            fail("not a relocatable x86-64 ELF object");
        const auto& first = at<Elf64_Shdr>(header.e_shoff);
        // ELF's extended numbering: with more sections than the header field holds, e_shnum is 0
        // and section 0's sh_size carries the count.
        const std::size_t count = header.e_shnum ? header.e_shnum : first.sh_size;
        for (std::size_t i = 0; i < count; ++i) sections_.push_back(&at<Elf64_Shdr>(header.e_shoff + i * sizeof(Elf64_Shdr)));
        // Likewise, SHN_XINDEX means the section-name table's index lives in section 0's sh_link.
        const std::size_t names = header.e_shstrndx == SHN_XINDEX ? first.sh_link : header.e_shstrndx;
        namesOfSections_ = section(names);
        // If several symbol tables were present the last one would be kept; without any, the
        // constructor fails.
        for (std::size_t i = 0; i < count; ++i) {
            if (sections_[i]->sh_type == SHT_SYMTAB) symtab_ = i;
            if (sections_[i]->sh_type == SHT_SYMTAB_SHNDX) symtabIndexes_ = i;
        }
        if (!symtab_) fail("no symbol table");
    }

    std::size_t sectionCount() const { return sections_.size(); }
    // at() throws std::out_of_range for an index past the section count.
    const Elf64_Shdr& header(std::size_t index) const { return *sections_.at(index); }
    std::string_view sectionName(std::size_t index) const { return text(namesOfSections_, header(index).sh_name); }
    std::string_view section(std::size_t index) const {
        const auto& h = header(index);
        // SHT_NOBITS sections (such as .bss) occupy no bytes of the file, so they read as empty.
        if (h.sh_type == SHT_NOBITS) return {};
        if (h.sh_offset + h.sh_size > data_.size()) fail("a section runs past the end");
        return data_.substr(h.sh_offset, h.sh_size);
    }

    std::size_t symbolCount() const { return header(*symtab_).sh_size / sizeof(Elf64_Sym); }
    const Elf64_Sym& symbol(std::size_t index) const {
        // Callers pass the symbol indexes of relocations, hence the message.
        if (index >= symbolCount()) fail("a relocation names no symbol");
        return at<Elf64_Sym>(header(*symtab_).sh_offset + index * sizeof(Elf64_Sym));
    }
    // A symbol's name is an offset into the string table that the symbol table's sh_link names.
    std::string_view symbolName(const Elf64_Sym& s) const { return text(section(header(*symtab_).sh_link), s.st_name); }
    // The section a symbol is defined in; SHN_UNDEF when it is another's.
    std::size_t symbolSection(std::size_t index) const {
        const auto& s = symbol(index);
        // SHN_XINDEX means the real section index is in the SHT_SYMTAB_SHNDX table, one Elf64_Word
        // per symbol at the symbol's own position.
        if (s.st_shndx != SHN_XINDEX) return s.st_shndx;
        if (!symtabIndexes_) fail("a symbol's section is out of range");
        return at<Elf64_Word>(header(*symtabIndexes_).sh_offset + index * sizeof(Elf64_Word));
    }

    // Linear search; the first section of that name wins.
    std::optional<std::size_t> sectionNamed(std::string_view name) const {
        for (std::size_t i = 0; i < sections_.size(); ++i)
            if (sectionName(i) == name) return i;
        return std::nullopt;
    }
    // The relocations of section `index`: by offset, the symbol and addend.
    std::unordered_map<std::size_t, std::pair<std::size_t, std::int64_t>> relocationsOf(std::size_t index) const {
        // Gathers every SHT_RELA section that applies to section `index`, keyed by r_offset; a
        // later entry at the same offset replaces an earlier one. LineTable uses it for
        // .debug_line.
        std::unordered_map<std::size_t, std::pair<std::size_t, std::int64_t>> out;
        for (std::size_t r = 0; r < sections_.size(); ++r) {
            if (header(r).sh_type != SHT_RELA || header(r).sh_info != index) continue;
            const auto entries = section(r);
            for (std::size_t at = 0; at + sizeof(Elf64_Rela) <= entries.size(); at += sizeof(Elf64_Rela)) {
                Elf64_Rela e;
                // memcpy rather than a cast, since entries inside the mapping need not be aligned
                // for Elf64_Rela.
                std::memcpy(&e, entries.data() + at, sizeof e);
                out[e.r_offset] = {ELF64_R_SYM(e.r_info), e.r_addend};
            }
        }
        return out;
    }

    // Every parse error becomes a runtime_error prefixed with the object's path, which
    // objectsListedIn and the callers report.
    [[noreturn]] void fail(const std::string& why) const { throw std::runtime_error(path_.string() + ": " + why); }

private:
    template <typename T>
    const T& at(std::size_t offset) const {
        // Bounds-checks the whole T before handing out a reference into the mapping.
        if (offset + sizeof(T) > data_.size()) fail("a table runs past the end");
        return *reinterpret_cast<const T*>(data_.data() + offset);
    }
    static std::string_view text(std::string_view table, std::size_t offset) {
        // An offset past the table reads as empty, and a string with no terminator runs to the
        // table's end.
        if (offset >= table.size()) return {};
        const std::size_t end = table.find('\0', offset);
        return table.substr(offset, (end == std::string_view::npos ? table.size() : end) - offset);
    }

    fs::path path_;
    MappedFile file_;
    std::string_view data_;
    std::vector<const Elf64_Shdr*> sections_;
    std::string_view namesOfSections_;
    std::optional<std::size_t> symtab_;
    std::optional<std::size_t> symtabIndexes_;
};

// These relocations are computed against the end of their 4-byte field, so the addend is the
// target offset minus 4; findUses adds the 4 back. A lea of offset 0x10 in a string section
// carries addend 0xc, which gives 0x10.
bool pcRelative(std::uint32_t type) {
    switch (type) {
        case R_X86_64_PC32:
        case R_X86_64_PLT32:
        case R_X86_64_GOTPCREL:
        case R_X86_64_GOTPCRELX:
        case R_X86_64_REX_GOTPCRELX:
            return true;
        default:
            return false;
    }
}

// A use before it is placed: the section and offset of the relocation.
struct Found {
    // A use found but not yet placed: section and offset say where the relocation applies, name is
    // the row's family name (or the text looked up), symbol is the raw or demangled spelling,
    // byName marks a name held as text, row is the matching row.
    std::size_t section = 0;
    std::uint64_t offset = 0;
    std::string name;
    std::string symbol;
    bool byName = false;
    const SymbolRow* row = nullptr;
};

// The name of `row` that the C symbol `symbol` is a variant of: its own name
// without the large-file suffix ("open64", "zipOpen2_64") or the checked
// wrapper ("__open_2"), so that a place's exception names the function
// whatever the build's flags make of it.
std::string_view familyName(const SymbolRow& row, std::string_view symbol) {
    auto inRow = [&](std::string_view name) {
        return std::find(row.names.begin(), row.names.end(), name) != row.names.end();
    };
    // The checked-wrapper spelling is stripped whatever the row holds: "__open_2" becomes "open".
    // The size test keeps something between the two affixes.
    if (symbol.starts_with("__") && symbol.ends_with("_2") && symbol.size() > 4) symbol = symbol.substr(2, symbol.size() - 4);
    // A large-file suffix is dropped only when the name without it is in the row: "open64" becomes
    // "open", "zipOpen2_64" becomes "zipOpen2".
    for (std::string_view suffix : {"_64", "64"})
        if (symbol.ends_with(suffix) && inRow(symbol.substr(0, symbol.size() - suffix.size())))
            symbol.remove_suffix(suffix.size());
    // Returns the row's own string rather than a piece of `symbol`, so the view outlives the
    // symbol; a name that is in no row gives empty.
    for (auto name : row.names)
        if (name == symbol) return name;
    return {};
}

// What `table` names, for one object's look-ups.
struct Wanted {
    struct Name {
        const SymbolRow* row;
        std::string_view family;
    };
    // Maps every C name of every row to its row and family, so "open64" in a row with "open"
    // reports as "open"; when two rows share a name, emplace keeps the first. Names of on-demand
    // rows also go to onDemand, with the name as its own family.
    explicit Wanted(const std::vector<SymbolRow>& table) : table(table) {
        for (const auto& row : table)
            for (auto name : row.names)
                if (!isCppName(name)) {
                    cNames.emplace(name, Name{&row, familyName(row, name)});
                    if (row.onDemand) onDemand.emplace(name, Name{&row, name});
                }
        // longest bounds how far findUses reads from a data address when looking for a wanted
        // name.
        for (const auto& [name, row] : onDemand) longest = std::max(longest, name.size());
        // A C++ name's own last word, as its mangled form spells it ("6remove"):
        // a symbol without any is none of them, and is not demangled.
        for (const auto& row : table)
            for (auto name : row.names)
                if (isCppName(name)) {
                    // The last word of "ns::remove" is "remove", spelled "6remove" in the mangled
                    // form (its length, then its letters), so a plain substring search can rule a
                    // symbol out.
                    const auto word = name.substr(name.rfind("::") + 2);
                    words.push_back(std::to_string(word.size()) + std::string(word));
                }
    }
    // The row and name that the symbol `raw` (as the object holds it) matches; `symbol` gets it demangled.
    std::optional<Name> match(std::string_view raw, std::string& symbol) const {
        // A C symbol is matched exactly, and its own spelling is what the use reports.
        if (!raw.starts_with("_Z")) {
            symbol = std::string(raw);
            auto it = cNames.find(raw);
            return it == cNames.end() ? std::nullopt : std::optional(it->second);
        }
        // A mangled symbol that contains none of the words cannot be any row's name, which spares
        // demangling most of the object's symbols.
        if (std::none_of(words.begin(), words.end(), [&](const std::string& w) { return raw.find(w) != raw.npos; }))
            return std::nullopt;
        // The first row whose C++ name rowNameOf finds in the demangled text wins, and the row's
        // name itself is reported as the family.
        symbol = demangled(std::string(raw).c_str());
        for (const auto& row : table)
            if (auto name = rowNameOf(row, symbol); !name.empty()) return Name{&row, name};
        return std::nullopt;
    }
    // A reference: a Wanted must not outlive the table it was built from.
    const std::vector<SymbolRow>& table;
    std::unordered_map<std::string_view, Name> cNames;
    std::unordered_map<std::string_view, Name> onDemand;  // the names a table may look up
    // Zero when no row is looked up on demand; findUses then skips data references altogether.
    std::size_t longest = 0;
    std::vector<std::string> words;
};

std::vector<Found> findUses(const ElfObject& elf, const Wanted& wanted) {
    std::vector<Found> out;
    // Per symbol: not looked at yet, not wanted, or the index of its match in `matched`.
    std::vector<int> seen(elf.symbolCount(), -2);
    std::vector<Found> matched;
    for (std::size_t r = 0; r < elf.sectionCount(); ++r) {
        const auto& rela = elf.header(r);
        // A relocation section whose target index is out of range is skipped rather than failing
        // the object.
        if (rela.sh_type != SHT_RELA || rela.sh_info >= elf.sectionCount()) continue;
        const auto& target = elf.header(rela.sh_info);
        // Only relocations into sections loaded at run time count; debug sections relocate against
        // functions too, but those are no uses.
        if (!(target.sh_flags & SHF_ALLOC)) continue;  // the line tables' and other notes' own
        const auto entries = elf.section(r);
        for (std::size_t at = 0; at + sizeof(Elf64_Rela) <= entries.size(); at += sizeof(Elf64_Rela)) {
            Elf64_Rela e;
            std::memcpy(&e, entries.data() + at, sizeof e);
            const std::size_t index = ELF64_R_SYM(e.r_info);
            // Symbol 0 is ELF's null symbol.
            if (index == 0) continue;
            const std::size_t defined = elf.symbolSection(index);
            // An undefined symbol is a reference to something defined outside this object, such as
            // a library's function.
            if (defined == SHN_UNDEF) {
                int& state = seen[index];
                if (state == -2) {
                    Found f;
                    const auto match = wanted.match(elf.symbolName(elf.symbol(index)), f.symbol);
                    // Set before the result is known, so a symbol that matches nothing is not
                    // looked at again.
                    state = -1;
                    if (match) {
                        f.row = match->row;
                        f.name = std::string(match->family);
                        state = static_cast<int>(matched.size());
                        matched.push_back(std::move(f));
                    }
                }
                if (state < 0) continue;
                // Copies the cached match and gives it this relocation's place.
                Found f = matched[static_cast<std::size_t>(state)];
                f.section = rela.sh_info;
                f.offset = e.r_offset;
                out.push_back(std::move(f));
            } else if (defined < elf.sectionCount() && (target.sh_flags & SHF_EXECINSTR) && !wanted.onDemand.empty()) {
                // A text of the object's own that its code hands over: a name to be looked up.
                const auto& held = elf.header(defined);
                // Only non-executable PROGBITS data that is loaded at run time (such as read-only
                // strings) can hold a name that the code hands over.
                if (held.sh_type != SHT_PROGBITS || !(held.sh_flags & SHF_ALLOC) || (held.sh_flags & SHF_EXECINSTR))
                    continue;
                // A section symbol's value is usually 0, so the addend gives the offset; for
                // pc-relative types the 4 is restored as pcRelative explains.
                const std::int64_t from = static_cast<std::int64_t>(elf.symbol(index).st_value) + e.r_addend +
                                          (pcRelative(ELF64_R_TYPE(e.r_info)) ? 4 : 0);
                const auto bytes = elf.section(defined);
                if (from < 0 || static_cast<std::size_t>(from) >= bytes.size()) continue;
                // At most longest+1 bytes, enough for the longest wanted name and its terminator;
                // a longer string finds no NUL in that span and is skipped.
                const auto rest = bytes.substr(static_cast<std::size_t>(from), wanted.longest + 1);
                const auto end = rest.find('\0');
                if (end == std::string_view::npos) continue;
                // The whole string must equal a wanted name; a wanted name that only starts a
                // longer string does not match.
                auto it = wanted.onDemand.find(rest.substr(0, end));
                if (it == wanted.onDemand.end()) continue;
                // A name held as text: name and symbol are both the text, and byName marks it for
                // describe and for the de-duplication.
                out.push_back({rela.sh_info, e.r_offset, std::string(it->first), std::string(it->first), true,
                               it->second.row});
            }
        }
    }
    return out;
}

// ---- places --------------------------------------------------------------------------------

// Reads the little-endian values of a section, past its end never.
class Cursor {
public:
    // Reads are bounded by `data`; running past its end fails through the object, naming its path.
    Cursor(std::string_view data, std::size_t at, const ElfObject& elf) : data_(data), at_(at), elf_(elf) {}
    std::size_t at() const { return at_; }
    void seek(std::size_t at) { at_ = at; }
    // Little-endian: the bytes 0x34 0x12 read as 0x1234.
    std::uint64_t fixed(std::size_t bytes) {
        need(bytes);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[at_ + i])) << (8 * i);
        at_ += bytes;
        return value;
    }
    // Seven bits a byte, lowest first, with the high bit continuing: 0xe5 0x8e 0x26 gives 101 +
    // 14<<7 + 38<<14 = 624485. Bits past the 64th are dropped.
    std::uint64_t uleb() {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = fixed(1);
            if (shift < 64) value |= (byte & 0x7f) << shift;
            if (!(byte & 0x80)) return value;
        }
    }
    // As uleb, then sign-extended from bit 6 of the last byte when fewer than 64 bits were read:
    // the single byte 0x7f gives -1.
    std::int64_t sleb() {
        std::uint64_t value = 0;
        int shift = 0;
        std::uint64_t byte = 0;
        do {
            byte = fixed(1);
            if (shift < 64) value |= (byte & 0x7f) << shift;
            shift += 7;
        } while (byte & 0x80);
        if (shift < 64 && (byte & 0x40)) value |= ~std::uint64_t(0) << shift;
        return static_cast<std::int64_t>(value);
    }
    // Reads a NUL-terminated string and moves past its terminator.
    std::string_view text() {
        const auto end = data_.find('\0', at_);
        if (end == std::string_view::npos) elf_.fail("a line table's name runs past its end");
        const auto out = data_.substr(at_, end - at_);
        at_ = end + 1;
        return out;
    }
    void skip(std::size_t bytes) {
        need(bytes);
        at_ += bytes;
    }

private:
    void need(std::size_t bytes) const {
        if (at_ + bytes > data_.size()) elf_.fail("a line table runs past its end");
    }
    std::string_view data_;
    std::size_t at_;
    const ElfObject& elf_;
};

// The object's line tables (.debug_line, DWARF 4 or 5): where each instruction
// comes from, its addresses by section as the object's relocations say (each
// function of its own section starts at 0 in an object).
class LineTable {
public:
    // An object without .debug_line leaves the table empty. Its relocations are read before any
    // unit, since relocated() needs them for the addresses and string offsets. Units follow one
    // another, and each readUnit returns where the next begins.
    explicit LineTable(const ElfObject& elf) : elf_(elf) {
        const auto index = elf.sectionNamed(".debug_line");
        if (!index) return;
        if (elf.header(*index).sh_flags & SHF_COMPRESSED) elf.fail("its line table is compressed");
        relocations_ = elf.relocationsOf(*index);
        const auto data = elf.section(*index);
        for (std::size_t at = 0; at < data.size();) at = readUnit(data, at);
    }

    bool empty() const { return sequences_.empty(); }

    // The file and line of the instruction at `offset` of section `section`.
    std::optional<std::pair<std::string, int>> at(std::size_t section, std::uint64_t offset) const {
        // A sequence covers [first row's address, last row's address), since its last row is the
        // end-of-sequence address; the first covering sequence answers, even when that answer is
        // no place.
        for (const auto& sequence : sequences_) {
            if (sequence.section != section || sequence.rows.size() < 2) continue;
            if (offset < sequence.rows.front().address || offset >= sequence.rows.back().address) continue;
            // The last row at or before it, or before that the last with a line (a row
            // of line 0 is code the compiler made for the line before, such as a clean-up).
            const Row* found = nullptr;
            for (const auto& row : sequence.rows)
                if (row.address <= offset && (row.line > 0 || !found)) found = &row;
            const auto& files = units_[sequence.unit];
            // A file number outside the unit's table, or a file with no name, gives no place.
            if (!found || found->file >= files.size() || files[found->file].empty()) return std::nullopt;
            return std::pair{files[found->file], found->line};
        }
        return std::nullopt;
    }

private:
    struct Row {
        std::uint64_t address = 0;
        int line = 0;
        std::size_t file = 0;
    };
    struct Sequence {
        // SHN_UNDEF until a set_address relocation names the sequence's section; such a sequence
        // matches no section that callers ask for.
        std::size_t section = SHN_UNDEF;
        std::size_t unit = 0;
        std::vector<Row> rows;  // the last one ends it
    };

    // A value of `bytes` at the cursor, with the relocation there applied: the
    // section of the symbol it names (SHN_UNDEF when none) and the value.
    std::pair<std::size_t, std::uint64_t> relocated(Cursor& c, std::size_t bytes) const {
        // The cursor's offset within .debug_line is the r_offset a relocation has there. Without
        // one, the raw bytes are the value; with one (RELA), the value is the symbol's value plus
        // the addend, and for a section symbol that is the offset within the section.
        const std::size_t where = c.at();
        const std::uint64_t raw = c.fixed(bytes);
        const auto it = relocations_.find(where);
        if (it == relocations_.end()) return {SHN_UNDEF, raw};
        const auto& [symbol, addend] = it->second;
        return {elf_.symbolSection(symbol), elf_.symbol(symbol).st_value + static_cast<std::uint64_t>(addend)};
    }

    // A DWARF string form holds an offset into .debug_str or .debug_line_str; the section must
    // exist.
    std::string stringAt(std::string_view sectionName, std::uint64_t offset) const {
        const auto index = elf_.sectionNamed(sectionName);
        if (!index) elf_.fail("no " + std::string(sectionName));
        Cursor c(elf_.section(*index), offset, elf_);
        return std::string(c.text());
    }

    // One entry of a DWARF 5 directory or file table: its path and directory.
    void readEntry(Cursor& c, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& formats,
                   std::size_t offsetSize, std::string& path, std::uint64_t& directory) const {
        // Every form is read so that the cursor stays on the next entry, even when its value is
        // not kept; a form of unknown size cannot be stepped over, so it fails.
        for (const auto& [type, form] : formats) {
            std::string text;
            std::uint64_t number = 0;
            switch (form) {
                case 0x08: text = std::string(c.text()); break;                                    // DW_FORM_string
                case 0x1f: text = stringAt(".debug_line_str", relocated(c, offsetSize).second); break;  // line_strp
                case 0x0e: text = stringAt(".debug_str", relocated(c, offsetSize).second); break;       // strp
                case 0x0f: number = c.uleb(); break;                                               // udata
                case 0x0b: number = c.fixed(1); break;                                             // data1
                case 0x05: number = c.fixed(2); break;                                             // data2
                case 0x06: number = c.fixed(4); break;                                             // data4
                case 0x07: number = c.fixed(8); break;                                             // data8
                case 0x1e: c.skip(16); break;                                                      // data16 (MD5)
                case 0x09: c.skip(c.uleb()); break;                                                // block
                default: elf_.fail("a line table entry of form " + std::to_string(form));
            }
            // Of the content types, only the path and the directory index are kept; a path given
            // by a number form reads as empty.
            if (type == 1) path = text;       // DW_LNCT_path
            if (type == 2) directory = number;  // DW_LNCT_directory_index
        }
    }

    static std::string joined(const std::string& folder, const std::string& name) {
        // An empty or absolute name, or an unknown folder, leaves the name as it is.
        if (name.empty() || name.front() == '/' || folder.empty()) return name;
        return (fs::path(folder) / name).string();
    }

    // Reads the unit at `at`; where the next one starts.
    std::size_t readUnit(std::string_view data, std::size_t at) {
        Cursor c(data, at, elf_);
        // A length of 0xffffffff marks the 64-bit DWARF format: the real length follows in 8
        // bytes, and offsets into string sections then take 8 bytes too.
        std::uint64_t length = c.fixed(4);
        std::size_t offsetSize = 4;
        if (length == 0xffffffff) {
            length = c.fixed(8);
            offsetSize = 8;
        }
        // The length counts from after the length field itself.
        const std::size_t end = c.at() + length;
        if (end > data.size()) elf_.fail("a line table runs past its end");
        const auto version = c.fixed(2);
        if (version < 2 || version > 5) elf_.fail("a line table of DWARF " + std::to_string(version));
        // Before DWARF 5 the header gives no address size; 8 is that of x86-64.
        std::size_t addressSize = 8;
        if (version >= 5) {
            addressSize = c.fixed(1);
            c.skip(1);  // segment selector size
        }
        const std::uint64_t headerLength = c.fixed(offsetSize);
        // The header length counts from after its own field; seeking there later passes over any
        // header fields not read.
        const std::size_t program = c.at() + headerLength;
        const auto minimumLength = c.fixed(1);
        if (version >= 4) c.skip(1);  // operations per instruction
        const bool defaultIsStmt = c.fixed(1);
        (void)defaultIsStmt;
        const auto lineBase = static_cast<std::int8_t>(c.fixed(1));
        const auto lineRange = c.fixed(1);
        const auto opcodeBase = c.fixed(1);
        // The argument counts of the standard opcodes, index 0 unused; they let an unknown
        // standard opcode be stepped over.
        std::vector<std::uint64_t> argumentCounts(opcodeBase, 0);
        for (std::size_t i = 1; i < opcodeBase; ++i) argumentCounts[i] = c.fixed(1);
        // The special opcodes divide by the line range.
        if (lineRange == 0) elf_.fail("a line table with no line range");

        std::vector<std::string> folders;
        std::vector<std::string> files;
        if (version >= 5) {
            auto formatsOf = [&] {
                // A one-byte count, then that many pairs of content type and form, each ULEB128.
                std::vector<std::pair<std::uint64_t, std::uint64_t>> formats(c.fixed(1));
                for (auto& [type, form] : formats) {
                    type = c.uleb();
                    form = c.uleb();
                }
                return formats;
            };
            const auto folderFormats = formatsOf();
            for (auto count = c.uleb(); count-- > 0;) {
                std::string path;
                std::uint64_t unused = 0;
                readEntry(c, folderFormats, offsetSize, path, unused);
                // In DWARF 5, directory 0 is the compilation's own folder, and the others are
                // joined to it when relative.
                folders.push_back(folders.empty() ? path : joined(folders.front(), path));
            }
            const auto fileFormats = formatsOf();
            for (auto count = c.uleb(); count-- > 0;) {
                std::string path;
                std::uint64_t folder = 0;
                readEntry(c, fileFormats, offsetSize, path, folder);
                // A directory index out of range leaves the file's name as it is.
                files.push_back(joined(folder < folders.size() ? folders[folder] : "", path));
            }
        } else {
            // Before DWARF 5, directory 0 is the compilation folder, which the line table does not
            // hold, so it is empty here.
            folders.push_back("");  // the unit's own folder, which only its information entry names
            // Both lists end at an empty string.
            for (std::string_view folder; !(folder = c.text()).empty();) folders.emplace_back(folder);
            // Before DWARF 5 the file numbers start at 1, so index 0 is padding.
            files.push_back("");  // files count from 1
            for (std::string_view name; !(name = c.text()).empty();) {
                const auto folder = c.uleb();
                c.uleb();  // time
                c.uleb();  // size
                files.push_back(joined(folder < folders.size() ? folders[folder] : "", std::string(name)));
            }
        }
        // The sequences of this unit keep this index to find their files.
        const std::size_t unit = units_.size();
        units_.push_back(std::move(files));

        c.seek(program);
        Sequence sequence;
        sequence.unit = unit;
        Row row;
        row.file = 1;
        row.line = 1;
        auto emit = [&] { sequence.rows.push_back(row); };
        while (c.at() < end) {
            const auto op = c.fixed(1);
            // A special opcode advances both address and line, then emits a row. With base 13,
            // line base -5 and range 14, opcode 75 gives adjusted 62: address += 62/14 = 4 times
            // the minimum length, line += -5 + 62%14 = +1.
            if (op >= opcodeBase) {
                const auto adjusted = op - opcodeBase;
                row.address += (adjusted / lineRange) * minimumLength;
                row.line += lineBase + static_cast<int>(adjusted % lineRange);
                emit();
            } else if (op == 0) {
                const auto length = c.uleb();
                const std::size_t next = c.at() + length;
                const auto sub = length ? c.fixed(1) : 0;
                // The end row holds the first address past the sequence; the state then starts
                // over for the next sequence of the unit.
                if (sub == 1) {  // end of a sequence
                    emit();
                    sequences_.push_back(std::move(sequence));
                    sequence = Sequence{};
                    sequence.unit = unit;
                    row = Row{};
                    row.file = 1;
                    row.line = 1;
                } else if (sub == 2) {  // the address, from the relocation: its section
                    const auto [section, address] = relocated(c, addressSize);
                    sequence.section = section;
                    row.address = address;
                }
                c.seek(next);
            } else {
                switch (op) {
                    case 1: emit(); break;                                                    // copy
                    case 2: row.address += c.uleb() * minimumLength; break;                   // advance pc
                    case 3: row.line += static_cast<int>(c.sleb()); break;                    // advance line
                    case 4: row.file = c.uleb(); break;                                       // file
                    // The address step of special opcode 255, with no line change and no row.
                    case 8: row.address += ((255 - opcodeBase) / lineRange) * minimumLength; break;  // const add pc
                    // An unscaled 2-byte advance, unlike the others.
                    case 9: row.address += c.fixed(2); break;                                 // fixed advance pc
                    default:
                        // The other standard opcodes (columns, statement flags, and the like) are
                        // stepped over by their ULEB arguments; op is below opcodeBase here, so
                        // the index is in range.
                        for (auto n = argumentCounts[op]; n-- > 0;) c.uleb();
                }
            }
        }
        // The next unit starts at the end the length gave, wherever the program stopped.
        return end;
    }

    const ElfObject& elf_;
    std::unordered_map<std::size_t, std::pair<std::size_t, std::int64_t>> relocations_;
    // Indexed by unit, then by file number.
    std::vector<std::vector<std::string>> units_;  // each unit's files
    std::vector<Sequence> sequences_;
};

std::vector<SymbolUse> usesIn(const fs::path& object, const Wanted& wanted, const fs::path& root) {
    const ElfObject elf(object);
    const auto found = findUses(elf, wanted);
    std::vector<SymbolUse> out;
    // The line table is decoded only for an object with uses.
    if (found.empty()) return out;
    const LineTable lines(elf);
    // Uses without a line table could not be placed, so the object fails instead of giving
    // unplaced uses.
    if (lines.empty()) elf.fail("has no line table, which places each use: build it with one, as the Debug build does");
    for (const auto& f : found) {
        SymbolUse use;
        // Only a use in code, at a place with a line above 0, gets a file and line; a use in data
        // keeps an empty file, which describe reports by its object.
        if (elf.header(f.section).sh_flags & SHF_EXECINSTR)
            if (auto place = lines.at(f.section, f.offset); place && place->second > 0) {
                // Outside the source root (a library's header, say), the normalised path is kept,
                // which describe marks as a library's code.
                use.file = relativeToRoot(place->first, root).value_or(fs::path(place->first).lexically_normal().string());
                use.line = place->second;
            }
        use.name = f.name;
        use.symbol = f.symbol;
        use.byName = f.byName;
        use.row = f.row;
        use.object = object.string();
        out.push_back(std::move(use));
    }
    return out;
}

}  // namespace

// A C name must equal the symbol. A C++ name must start the function's name and be followed by
// "(", "<" or "::", so "ns::remove" matches "ns::remove(int)" and "ns::remove<int>(int)" but not
// "ns::removeAll()".
std::string_view rowNameOf(const SymbolRow& row, std::string_view symbol) {
    for (auto name : row.names) {
        if (!isCppName(name)) {
            if (symbol == name) return name;
            continue;
        }
        const auto own = functionNamed(symbol);
        if (!own.starts_with(name)) continue;
        const auto rest = own.substr(name.size());
        if (rest.starts_with("(") || rest.starts_with("<") || rest.starts_with("::")) return name;
    }
    return {};
}

// A lexically relative path that does not climb out of the root is answered at once.
std::optional<std::string> relativeToRoot(const fs::path& file, const fs::path& root) {
    const fs::path normal = file.lexically_normal();
    const auto relative = normal.lexically_relative(root);
    if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
    const std::vector<fs::path> parts(normal.begin(), normal.end());
    const std::vector<fs::path> rootParts(root.begin(), root.end());
    // The root's last k folders (all of them first), found in the path from its end.
    for (std::size_t k = rootParts.size(); k >= 1; --k)
        for (std::size_t i = parts.size(); i-- > k;) {
            if (!std::equal(rootParts.end() - static_cast<std::ptrdiff_t>(k), rootParts.end(),
                            parts.begin() + static_cast<std::ptrdiff_t>(i - k)))
                continue;
            fs::path rest;
            for (std::size_t j = i; j < parts.size(); ++j) rest /= parts[j];
            std::error_code ec;
            if (fs::is_regular_file(root / rest, ec)) return rest.generic_string();
        }
    return std::nullopt;
}

std::vector<SymbolUse> symbolUses(const std::vector<fs::path>& objects, const std::vector<SymbolRow>& table,
                                  const fs::path& sourceRoot) {
    // Built once and read by every worker; the workers capture it and the root by reference, which
    // holds because every future is waited on before returning.
    const Wanted wanted(table);
    const fs::path root = sourceRoot.lexically_normal();
    // A few objects at a time: reading one is mostly the processor's work.
    std::vector<std::future<std::vector<SymbolUse>>> running;
    std::vector<SymbolUse> out;
    auto collect = [&](std::future<std::vector<SymbolUse>>& next) {
        auto uses = next.get();
        out.insert(out.end(), std::make_move_iterator(uses.begin()), std::make_move_iterator(uses.end()));
    };
    for (const auto& object : objects) {
        // With four objects in flight, the oldest is waited for before another starts; get()
        // rethrows a failure of usesIn.
        if (running.size() == 4) {
            collect(running.front());
            running.erase(running.begin());
        }
        running.push_back(std::async(std::launch::async, [&, object] { return usesIn(object, wanted, root); }));
    }
    for (auto& next : running) collect(next);
    // Sorting by place brings the same use, as found in several objects, side by side.
    std::sort(out.begin(), out.end(), [](const SymbolUse& a, const SymbolUse& b) {
        return std::tie(a.file, a.line, a.name, a.byName, a.object) < std::tie(b.file, b.line, b.name, b.byName, b.object);
    });
    // One use a place: an inline function of a header is in every object that calls it.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const SymbolUse& a, const SymbolUse& b) {
                              // Merges uses at the same file, line, name and kind, keeping the one
                              // from the first object in the sort; uses without a file are never
                              // merged, as nothing places them.
                              return !a.file.empty() && a.file == b.file && a.line == b.line && a.name == b.name &&
                                     a.byName == b.byName;
                          }),
              out.end());
    return out;
}

std::string describe(const SymbolUse& use) {
    // A use without a file is named by its object instead.
    std::string where = use.file.empty() ? use.object + " (its data, or code no line places)"
                                         : use.file + ":" + std::to_string(use.line);
    // An absolute file is one relativeToRoot could not put below the source root.
    if (fs::path(use.file).is_absolute()) where += " (a library's code compiled into " + use.object + ")";
    std::string what = use.byName ? use.name + " (looked up by its name)" : use.name;
    // The raw spelling is shown when it differs from the family, as "open (open64)".
    if (!use.byName && use.symbol != use.name) what += " (" + use.symbol + ")";
    return where + ": " + what + ": " + std::string(use.row ? use.row->why : "");
}

// Reads one object path a line; blank lines and repeated paths are skipped, and the order is kept.
std::vector<fs::path> builtObjects(const fs::path& list) {
    std::ifstream in(list);
    if (!in) throw std::runtime_error(list.string() + " is missing: build first (make build)");
    std::vector<fs::path> objects;
    std::set<fs::path> seen;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || !seen.insert(line).second) continue;
        std::error_code ec;
        // A named object that is not a regular file fails the whole list rather than being
        // skipped.
        if (!fs::is_regular_file(line, ec))
            throw std::runtime_error(line + ", which " + list.string() + " names, is missing: build first (make build)");
        objects.emplace_back(line);
    }
    // A list that names no object fails as well, so a check never passes on nothing.
    if (objects.empty()) throw std::runtime_error(list.string() + " names no object: build first (make build)");
    return objects;
}

}  // namespace tovimar::layering
