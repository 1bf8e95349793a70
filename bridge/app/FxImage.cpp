/*
 * Parses a bank or program file from memory into an FxImage. A Reader walks the bytes once, front
 * to back, and remembers the first read that goes too far, so several fields can be read and then
 * checked together. Sizes and counts are compared with the bytes left before storage is made for
 * them. parse builds a local image and hands it over only when everything has passed, so a refused
 * file leaves the caller's image as it was.
 */
#include "FxImage.h"
#include "platform/MUtf8.h"

#include <cmath>
#include <cstring>

namespace
{
    /** Big-endian reads that fail, and stay failed, past the end. */
    class Reader
    {
    public:
        Reader (const uint8_t* d, size_t s) : data (d), size (s) {}

        // at never exceeds size, so the subtraction cannot wrap, and the 64-bit argument lets
        // callers pass large products unshortened.
        bool has (juce::uint64 bytes) const noexcept   { return ok && bytes <= size - at; }

        const uint8_t* take (juce::uint64 bytes) noexcept
        {
            if (! has (bytes))
            {
                ok = false;
                return nullptr;
            }
            const auto* p = data + at;
            at += (size_t) bytes;
            return p;
        }

        int32_t int32() noexcept
        {
            const auto* p = take (4);
            return p != nullptr ? (int32_t) juce::ByteOrder::bigEndianInt (p) : 0;
        }

        float float32() noexcept
        {
            const auto bits = (uint32_t) int32();
            float f;
            // Copies the bits, as reading an integer through a float pointer would be undefined
            // behaviour.
            std::memcpy (&f, &bits, 4);
            return f;
        }

        /** A magic in either byte order. */
        bool magic (const char* name) noexcept
        {
            const auto* p = take (4);
            return p != nullptr && isMagic (p, name);
        }

        static bool isMagic (const uint8_t* p, const char* name) noexcept
        {
            // Accepts "CcnK" as well as "KncC".
            return std::memcmp (p, name, 4) == 0
                || (p[0] == (uint8_t) name[3] && p[1] == (uint8_t) name[2] && p[2] == (uint8_t) name[1] && p[3] == (uint8_t) name[0]);
        }

        bool failed() const noexcept   { return ! ok; }

    private:
        const uint8_t* data;
        size_t size;
        size_t at = 0;
        bool ok = true;
    };

    juce::String nameFrom (const uint8_t* field)
    {
        const auto* text = reinterpret_cast<const char*> (field);
        // The field may fill all 28 bytes without a terminating zero, so the search for the end is
        // bounded.
        const auto length = (int) ::strnlen (text, (size_t) FxImage::nameBytes);
        if (MUtf8::isValid (text, (size_t) length))
            return juce::String::fromUTF8 (text, length);

        juce::String latin1;   // older writers use 8-bit code pages
        // Each byte becomes the character of the same number, so 0xE9 gives "é".
        for (int i = 0; i < length; ++i)
            latin1 += (juce::juce_wchar) field[i];
        return latin1;
    }

    /** The kind, version and count fields of the common header (the magic and byte size are read). */
    struct Header
    {
        int32_t version = 0, count = 0;
    };

    bool readHeaderRest (Reader& r, Header& h)
    {
        h.version = r.int32();
        r.int32();   // plug-in id
        r.int32();   // plug-in version
        h.count = r.int32();
        // One test covers all four reads: a failed read returns 0 and leaves the reader failed.
        return ! r.failed() && h.version <= 1 && h.count >= 0;
    }

    /** An "FxCk" program from its magic on: name and values (count from its own header). */
    bool readProgramAfterKind (Reader& r, const Header& h, FxImage::Program& program)
    {
        const auto* name = r.take (FxImage::nameBytes);
        // Tested before the resize, so a false count cannot cause a huge allocation: 2000000000
        // values would need 8000000000 bytes, a product that also needs 64 bits.
        if (name == nullptr || ! r.has ((juce::uint64) h.count * 4))
            return false;

        program.name = nameFrom (name);
        program.values.resize ((size_t) h.count);
        for (auto& v : program.values)
        {
            const float f = r.float32();
            // Tested before the limit below, which is meant for finite values such as 1.5, stored
            // as 1.0.
            if (! std::isfinite (f))
                return false;
            v = juce::jlimit (0.0f, 1.0f, f);
        }
        return ! r.failed();
    }

    bool readChunk (Reader& r, FxImage& image)
    {
        const auto chunkSize = r.int32();
        // A negative size has to stop here, as the unsigned cast below would turn it into a huge
        // one. A size of 0 is accepted and gives an empty chunk.
        if (r.failed() || chunkSize < 0)
            return false;
        const auto* chunk = r.take ((juce::uint64) chunkSize);
        if (chunk == nullptr)
            return false;
        image.chunk.replaceAll (chunk, (size_t) chunkSize);
        return true;
    }
}

bool FxImage::parse (const void* data, size_t size, FxImage& result)
{
    if (data == nullptr)
        return false;

    Reader r (static_cast<const uint8_t*> (data), size);
    if (! r.magic ("CcnK"))
        return false;
    r.int32();   // byte size
    // Points into the caller's data, so it stays usable after the reader has moved on.
    const auto* kind = r.take (4);
    Header h;
    if (kind == nullptr || ! readHeaderRest (r, h))
        return false;

    FxImage image;
    if (Reader::isMagic (kind, "FxCk"))
    {
        image.kind = Kind::program;
        image.programs.emplace_back();
        if (! readProgramAfterKind (r, h, image.programs.back()))
            return false;
    }
    else if (Reader::isMagic (kind, "FPCh"))
    {
        image.kind = Kind::programChunk;
        const auto* name = r.take (nameBytes);
        if (name == nullptr || ! readChunk (r, image))
            return false;
        image.chunkName = nameFrom (name);
    }
    else if (Reader::isMagic (kind, "FBCh"))
    {
        image.kind = Kind::bankChunk;
        if (r.take (reservedBytes) == nullptr || ! readChunk (r, image))
            return false;
    }
    else if (Reader::isMagic (kind, "FxBk"))
    {
        image.kind = Kind::bank;
        // In a bank the header's count is the number of programs; each program's own header then
        // gives its number of values. Three programs of 10 values take 28 + 128 + 3 * (56 + 40) =
        // 444 bytes.
        const auto programCount = h.count;
        // Each program holds at least a header and a name: a count that cannot fit is refused before any
        // storage is made for it.
        if (programCount < 1 || r.take (reservedBytes) == nullptr
            || ! r.has ((juce::uint64) programCount * (juce::uint64) (headerBytes + nameBytes)))
            return false;

        image.programs.reserve ((size_t) programCount);
        for (int32_t i = 0; i < programCount; ++i)
        {
            Header ph;
            if (! r.magic ("CcnK"))
                return false;
            r.int32();   // byte size
            if (! r.magic ("FxCk") || ! readHeaderRest (r, ph))
                return false;
            // Readers walk a bank at its first program's length, so one of another length is not a bank.
            if (i > 0 && ph.count != (int32_t) image.programs.front().values.size())
                return false;

            image.programs.emplace_back();
            if (! readProgramAfterKind (r, ph, image.programs.back()))
                return false;
        }
    }
    else
    {
        return false;
    }

    // The first write to the caller's image; each failure above returns before it.
    result = std::move (image);
    return true;
}
