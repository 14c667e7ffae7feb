#pragma once

#include "TimeUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CObject;
struct CRuntimeClass;

// The binary object stream documents are made of: little-endian primitives,
// length-prefixed strings (CP932 bytes, or UTF-16 for a text CP932 cannot
// hold exactly; UTF-8 on this side), and object references that announce each
// class once by name and afterwards by number. An archive either stores into
// a byte buffer or loads from one; files are read and written whole by the
// helpers of FileBytes.h. Every failure is thrown as CArchiveException.
class CArchive final {
public:
    using WORD = std::uint16_t;
    using DWORD = std::uint32_t;

    // Nesting depth of object references beyond which a load is refused, so
    // a hostile file cannot exhaust the stack. Real documents nest 3 deep.
    static constexpr int kMaxObjectDepth = 256;

    // A storing archive with an empty buffer.
    CArchive();
    // A loading archive over a copy of `bytes`.
    explicit CArchive(std::string bytes);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    ~CArchive();

    [[nodiscard]] bool IsStoring() const { return m_bStoring; }
    [[nodiscard]] bool IsLoading() const { return !m_bStoring; }

    // The path of the file the bytes come from or go to (a book item takes
    // its name and reference from it when stored); empty when there is none.
    void SetFilePath(std::string path) { m_strFilePath = std::move(path); }
    [[nodiscard]] const std::string& GetFilePath() const { return m_strFilePath; }

    // Storing: room for `bytes` bytes, so a large document is written
    // without growing the buffer again and again.
    void Reserve(std::size_t bytes) { m_buffer.reserve(bytes); }
    // Storing: `sink` is handed what was written, in pieces of at least
    // `every` bytes, while the rest is still being made (a file written as
    // the document is stored); FlushToSink hands over the last piece. The
    // buffer keeps every byte as before.
    void SetSink(std::function<void(std::string_view)> sink, std::size_t every) {
        m_sink = std::move(sink);
        m_nSinkEvery = every;
    }
    void FlushToSink();
    // Storing: the bytes written so far. Loading: the bytes read from.
    [[nodiscard]] const std::string& GetBuffer() const {
        TrimToWritten();
        return m_buffer;
    }
    // The bytes, moved out; the archive is done with.
    [[nodiscard]] std::string TakeBuffer() {
        TrimToWritten();
        m_position = 0;
        return std::move(m_buffer);
    }
    // Loading: the bytes come as reading needs them rather than all at once.
    // When a read runs past the bytes in hand, `refill` appends more to the
    // buffer it is given and says whether there were any; it must not move
    // the buffer's storage (views of the bytes read stay valid), so the
    // buffer is given room for the whole file at first. Its exceptions go
    // to the reader.
    void SetRefill(std::function<bool(std::string& bytes)> refill) { m_refill = std::move(refill); }
    // Loading: a collection being read hands its elements to `sink` a piece
    // at a time instead of keeping them (CDataArray), the first piece after
    // `firstPiece` elements, each further one twice as large as the one
    // before up to `largestPiece`, and the rest once the collection's last
    // element is read. The sink owns what it is given; `total` is the count
    // the collection announced.
    struct CPieceSink {
        std::function<void(std::vector<std::unique_ptr<CObject>>& piece, DWORD total)> take;
        std::size_t firstPiece = 1;
        std::size_t largestPiece = 1;
    };
    void SetPieceSink(CPieceSink sink) { m_pieceSink = std::move(sink); }
    [[nodiscard]] const CPieceSink& GetPieceSink() const { return m_pieceSink; }

    // Loading: how far reading has come, and whether every byte in hand was read.
    [[nodiscard]] std::size_t GetPosition() const { return m_bStoring ? 0 : m_position; }
    [[nodiscard]] bool IsAtEnd() const { return m_position >= m_buffer.size(); }

    // Inline, as the reads are: every save and undo step writes a large
    // document's records through these.
    void WriteByte(std::uint8_t value) { *Put(1) = static_cast<char>(value); }
    void WriteWord(WORD value) {
        char* bytes = Put(2);
        bytes[0] = static_cast<char>(value & 0xFF);
        bytes[1] = static_cast<char>(value >> 8);
    }
    void WriteDword(DWORD value) {
        char* bytes = Put(4);
        bytes[0] = static_cast<char>(value & 0xFF);
        bytes[1] = static_cast<char>((value >> 8) & 0xFF);
        bytes[2] = static_cast<char>((value >> 16) & 0xFF);
        bytes[3] = static_cast<char>(value >> 24);
    }
    void WriteInt(std::int32_t value) { WriteDword(static_cast<DWORD>(value)); }
    // Stored as signed 32 bits; a time outside that range is clamped to it.
    void WriteTime(CTime value) { WriteInt(StorableTime(value)); }
    // A UTF-8 text: as CP932 bytes when every character has an exact CP932
    // form, as UTF-16 otherwise, with the shortest length prefix for its size.
    void WriteString(std::string_view text) {
        if (text.size() >= 0xFF || !IsAsciiText(text)) {
            WriteTextString(text);
            return;
        }
        char* bytes = Put(1 + text.size());
        bytes[0] = static_cast<char>(text.size());
        if (!text.empty())
            std::memcpy(bytes + 1, text.data(), text.size());
    }
    void WriteBytes(std::string_view bytes) {
        char* at = Put(bytes.size());
        if (!bytes.empty())
            std::memcpy(at, bytes.data(), bytes.size());
    }

    // Inline: a large document's records are mostly these.
    [[nodiscard]] std::uint8_t ReadByte() { return static_cast<std::uint8_t>(*Take(1)); }
    [[nodiscard]] WORD ReadWord() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(Take(2));
        return static_cast<WORD>(bytes[0] | bytes[1] << 8);
    }
    [[nodiscard]] DWORD ReadDword() {
        const auto* bytes = reinterpret_cast<const unsigned char*>(Take(4));
        return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
               static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
    }
    [[nodiscard]] std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadDword()); }
    [[nodiscard]] CTime ReadTime() { return static_cast<CTime>(ReadInt()); }
    // Any of the prefix forms, CP932 or UTF-16, as UTF-8.
    [[nodiscard]] std::string ReadString();
    // The same without a copy: a view of the archive's bytes, or of
    // `converted` when the text had to be converted. Valid while both live.
    [[nodiscard]] std::string_view ReadStringView(std::string& converted);
    // The same with one of the archive's own two buffers for a text that has
    // to be converted, so that the strings of a large document are not each
    // allocated anew: the view stays valid until the next read into the same
    // buffer.
    enum class TextBuffer { first = 0, second = 1 };
    [[nodiscard]] std::string_view ReadStringView(TextBuffer buffer);
    [[nodiscard]] std::string ReadBytes(std::size_t count);

    // Writes a reference to `object` (null allowed): the first time an object
    // is written its class and record follow, afterwards only its number.
    // The object's Serialize runs in storing mode and may update the object
    // (items raise their version), so `object` must not be a const object.
    void WriteObject(const CObject* object);
    // Writes an object nothing else in this archive refers to (an item of a
    // collection, a TODO's schedule): numbered as WriteObject numbers it, so
    // the bytes are the same, but not entered in the table of objects
    // written, which a large document would otherwise fill with every item
    // at every save and undo step. Written again, it would be written twice.
    void WriteUnsharedObject(const CObject* object);
    // What WriteObject writes ahead of a new object's record (its class and
    // number, the object entered in the table), for a writer that lays the
    // record down itself a piece at a time, between user events; the record
    // must follow as the object's Serialize would write it.
    void WriteObjectHead(const CObject& object);

    // Reads an object reference whose class must be `expectedBase` or derived
    // from it (null: any class) and returns a new object that the caller owns,
    // or null for a null reference. A reference to an object read earlier is
    // refused as a bad index: that object already has an owner, and handing it
    // out again would make two owners of it. Our writer never produces such
    // references.
    [[nodiscard]] std::unique_ptr<CObject> ReadObject(const CRuntimeClass* expectedBase);

    // Reads an object reference into `target`, which is part of its owner
    // (an item's schedule) rather than an object of its own: the record must
    // be of exactly `target`'s class. False for a null reference, `target`
    // untouched. A reference to an object read earlier is refused as
    // ReadObject refuses it.
    bool ReadObjectInto(CObject& target);

    // The general form for readers that can share objects: a new object comes
    // back in `owned`; a reference to an object read earlier comes back in
    // `shared`, owned by whoever took it first (it may no longer exist by the
    // time it is used if that owner deleted it).
    struct ObjectReference {
        std::unique_ptr<CObject> owned;
        CObject* shared = nullptr;
        [[nodiscard]] CObject* Get() const { return owned ? owned.get() : shared; }
    };
    [[nodiscard]] ObjectReference ReadObjectReference(const CRuntimeClass* expectedBase);

private:
    struct LoadedEntry {
        const CRuntimeClass* runtimeClass; // the class, or the class of the object
        CObject* object;                   // null for a class entry
    };

    // Reads a reference's tag: the class of a new object to read, null for a
    // null reference; an earlier object comes back in `shared`.
    [[nodiscard]] const CRuntimeClass* ReadReferenceClass(const CRuntimeClass* expectedBase, CObject*& shared);

    // The class, the new number and the record of an object not written yet.
    void WriteNewObject(const CObject& object, bool remember);
    void WriteNewObjectHead(const CObject& object, bool remember);
    void RequireStoring() const;
    void RequireLoading() const;
    // Storing: `count` bytes to fill at the end of what was written. The
    // buffer is grown ahead of the writes (its size is what is allocated, the
    // written bytes end at m_position), so that a field costs a store rather
    // than a string append.
    char* Put(std::size_t count) {
        if (!m_bStoring || count > m_buffer.size() - m_position) [[unlikely]]
            MakeRoom(count);
        char* start = m_buffer.data() + m_position;
        m_position += count;
        return start;
    }
    void MakeRoom(std::size_t count);
    // Storing: cuts the buffer to the bytes written.
    void TrimToWritten() const {
        if (m_bStoring)
            m_buffer.resize(m_position);
    }
    [[nodiscard]] static bool IsAsciiText(std::string_view text) {
        for (const char byte : text) {
            if (static_cast<unsigned char>(byte) >= 0x80)
                return false;
        }
        return true;
    }
    void WriteTextString(std::string_view text);
    // The next string as stored: its bytes, and whether they are UTF-16.
    struct CStoredText {
        std::string_view bytes;
        bool wide;
    };
    CStoredText ReadStoredText();
    void WriteStringLength(std::size_t length);

    const char* Take(std::size_t count) {
        if (m_bStoring || count > m_buffer.size() - m_position) [[unlikely]]
            Refill(count);
        const char* start = m_buffer.data() + m_position;
        m_position += count;
        return start;
    }
    // Brings in the bytes a Take of `count` needs, or throws what a Take that
    // cannot be served raises.
    void Refill(std::size_t count);
    [[noreturn]] void RefuseTake() const;
    std::size_t ReadStringLength();
    void WriteClass(const CRuntimeClass* runtimeClass);
    const CRuntimeClass* ReadNewClass();
    DWORD NextStoreNumber();

    bool m_bStoring;
    // Mutable: reading the bytes written cuts off the room made ahead.
    mutable std::string m_buffer;
    // Loading: the next byte to read. Storing: the end of the bytes written.
    std::size_t m_position = 0;
    std::function<void(std::string_view)> m_sink;
    std::size_t m_nSinkEvery = 0;
    std::size_t m_nSunk = 0; // bytes handed to the sink
    std::function<bool(std::string&)> m_refill;
    CPieceSink m_pieceSink;
    std::string m_strFilePath;
    int m_nDepth = 0;
    // Storing: where a text's CP932 form is built before it is written.
    std::string m_scratch;
    // Loading: the converted texts of ReadStringView(TextBuffer).
    struct CLoadBuffer {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::string wide; // a text stored in the wide form
    };
    CLoadBuffer m_loadBuffers[2];

    // The number given to each class and object written so far: an open
    // addressing table, since a large document stores hundreds of
    // thousands of objects and a node per entry would cost an allocation
    // each.
    class CStoreNumbers final {
    public:
        // The number of `key`, 0 when it has none.
        [[nodiscard]] DWORD Find(const void* key) const;
        void Insert(const void* key, DWORD number);

    private:
        struct Slot {
            const void* key = nullptr;
            DWORD number = 0;
        };
        [[nodiscard]] std::size_t SlotOf(const void* key) const;
        void Grow();
        void Rehash(std::size_t slots);
        std::vector<Slot> m_slots;
        std::size_t m_count = 0;
    };

    // Storing: the number given to each class and object written so far.
    CStoreNumbers m_storeNumbers;
    DWORD m_nStoreCount = 1;
    // Loading: entry i is class or object number i; entry 0 stands for null.
    std::vector<LoadedEntry> m_loaded;
};
