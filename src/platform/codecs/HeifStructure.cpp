// HEIF boxes (ISO base media file format): just enough of meta, its item information,
// references, properties and locations, and of the HEVC parameter sets, to learn the coded
// size of every picture before libheif decodes one.
#include "platform/codecs/HeifStructure.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

// Every structural problem found while walking the boxes ends here as a corrupt-kind error.
[[noreturn]] void damaged(const std::string& what) { fail(Kind::corrupt, "The HEIF data is damaged: " + what + "."); }

// Packs four characters big-endian, the same order in which u32() reads a box type, so
// fourCC("meta") compares equal to the type word of a meta box.
constexpr std::uint32_t fourCC(const char (&c)[5]) {
    return std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16 |
           std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3]));
}

// Big-endian fields within [at, end) of the data; reading past the end is damage.
struct Reader {
    Bytes data;
    std::size_t at = 0;
    std::size_t end = 0;

    // Comparing bytes with end − at cannot overflow, because at never passes end. read(0) returns
    // 0 without moving, which is how zero-width iloc fields read as 0.
    std::uint64_t read(std::size_t bytes) {
        if (bytes > end - at) damaged("a box ends early");
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) v = v << 8 | data[at + i];
        at += bytes;
        return v;
    }
    std::uint8_t u8() { return std::uint8_t(read(1)); }
    std::uint16_t u16() { return std::uint16_t(read(2)); }
    std::uint32_t u32() { return std::uint32_t(read(4)); }
    // A full box's version and flags.
    std::pair<int, std::uint32_t> versionAndFlags() {
        // The top byte is the version and the low 24 bits are the flags.
        const std::uint32_t word = u32();
        return {int(word >> 24), word & 0xFFFFFF};
    }
};

// begin is the start of the payload, after the header; end is exclusive.
struct Box {
    std::uint32_t type = 0;
    std::size_t begin = 0;  // the payload, after the header
    std::size_t end = 0;
};

// Splits [begin, end) into sibling boxes. A size of 1 means a 64-bit size follows, and 0 means the
// box runs to the parent's end. A size smaller than the header just read (e.g. 4 against 8) or
// reaching past the parent is damage. Each box therefore advances at least 8 bytes, so the loop
// ends.
std::vector<Box> boxesIn(Bytes data, std::size_t begin, std::size_t end) {
    std::vector<Box> boxes;
    Reader r{data, begin, end};
    while (r.at < end) {
        const std::size_t start = r.at;
        std::uint64_t size = r.u32();
        const std::uint32_t type = r.u32();
        if (size == 1) size = r.read(8);
        else if (size == 0) size = end - start;
        if (size < r.at - start || size > end - start) damaged("a box does not fit its parent");
        boxes.push_back({type, r.at, start + std::size_t(size)});
        r.at = start + std::size_t(size);
    }
    return boxes;
}

struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// constructionMethod 0 locates extents in the whole file, 1 inside the idat payload; baseOffset is
// added to each extent's offset.
struct Item {
    std::uint32_t type = 0;
    std::vector<std::uint32_t> properties;  // indices into the property container, from 1
    int constructionMethod = 0;
    std::uint64_t baseOffset = 0;
    std::vector<Extent> extents;
};

struct Structure {
    Bytes data;
    std::uint32_t primary = 0;
    // An item can be created by iinf, ipma or iloc, so one known only from iloc or ipma keeps type
    // 0.
    std::map<std::uint32_t, Item> items;
    std::vector<Box> properties;
    std::optional<Box> itemData;  // idat
    // References by type: from item, to items in order.
    std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>>> references;
};

// Item IDs are 16 bits in older box versions and 32 bits in newer ones; the caller picks which
// from the version.
std::uint32_t itemID(Reader& r, bool wide) { return wide ? r.u32() : r.u16(); }

void readItemInfo(Structure& s, const Box& box) {
    Reader r{s.data, box.begin, box.end};
    const int version = r.versionAndFlags().first;
    // The stated count is skipped because the infe children are found by walking boxes instead.
    r.read(version == 0 ? 2 : 4);  // the entry count; the boxes themselves are counted
    for (const Box& entry : boxesIn(s.data, r.at, box.end)) {
        if (entry.type != fourCC("infe")) continue;
        Reader e{s.data, entry.begin, entry.end};
        const int entryVersion = e.versionAndFlags().first;
        // Entries below version 2 carry no item type, so they are skipped; a later entry with the
        // same ID overwrites the type.
        if (entryVersion < 2) continue;  // without an item type: nothing that is decoded
        const std::uint32_t id = itemID(e, entryVersion >= 3);
        e.u16();  // protection index
        s.items[id].type = e.u32();
    }
}

// Each child box's type is the reference type (such as dimg or auxl), and its payload is one
// source ID, a 16-bit count and that many target IDs. IDs are 32 bits from version 1 on.
void readReferences(Structure& s, const Box& box) {
    Reader r{s.data, box.begin, box.end};
    const bool wide = r.versionAndFlags().first >= 1;
    for (const Box& reference : boxesIn(s.data, r.at, box.end)) {
        Reader f{s.data, reference.begin, reference.end};
        const std::uint32_t from = itemID(f, wide);
        std::vector<std::uint32_t> to(f.u16());
        for (auto& id : to) id = itemID(f, wide);
        s.references[reference.type].push_back({from, std::move(to)});
    }
}

void readProperties(Structure& s, const Box& box) {
    for (const Box& child : boxesIn(s.data, box.begin, box.end)) {
        if (child.type == fourCC("ipco")) {
            // Properties are kept in container order, so association index n means properties[n −
            // 1].
            s.properties = boxesIn(s.data, child.begin, child.end);
        } else if (child.type == fourCC("ipma")) {
            Reader r{s.data, child.begin, child.end};
            const auto [version, flags] = r.versionAndFlags();
            for (std::uint32_t n = r.u32(); n > 0; --n) {
                Item& item = s.items[itemID(r, version >= 1)];
                for (int count = r.u8(); count > 0; --count) {
                    // Flag bit 0 selects 15-bit indices over 7-bit ones, and the top bit (the
                    // essential flag) is masked off; 0x8003 gives index 3. Index 0 means no
                    // property and is dropped.
                    const std::uint32_t index = (flags & 1) ? r.u16() & 0x7FFFu : r.u8() & 0x7Fu;
                    if (index != 0) item.properties.push_back(index);
                }
            }
        }
    }
}

// Field widths are byte counts taken from nibbles: a sizes byte of 0x44 means 4-byte offsets and
// lengths, and a width of 0 reads nothing and yields 0. The index field exists only from version
// 1, and 32-bit item counts and IDs only in version 2. Extents are cleared, so a repeated ID keeps
// its last entry.
void readLocations(Structure& s, const Box& box) {
    Reader r{s.data, box.begin, box.end};
    const int version = r.versionAndFlags().first;
    if (version > 2) fail(Kind::unsupported, "The HEIF data uses an unknown item location format.");
    const std::uint8_t sizes = r.u8(), moreSizes = r.u8();
    const std::size_t offsetSize = sizes >> 4, lengthSize = sizes & 0xF, baseOffsetSize = moreSizes >> 4;
    const std::size_t indexSize = version >= 1 ? moreSizes & 0xF : 0;
    for (std::uint32_t n = version < 2 ? r.u16() : r.u32(); n > 0; --n) {
        Item& item = s.items[itemID(r, version >= 2)];
        item.constructionMethod = version >= 1 ? r.u16() & 0xF : 0;
        r.u16();  // data reference index
        item.baseOffset = r.read(baseOffsetSize);
        item.extents.clear();
        for (int extents = r.u16(); extents > 0; --extents) {
            r.read(indexSize);
            const std::uint64_t offset = r.read(offsetSize);
            item.extents.push_back({offset, r.read(lengthSize)});
        }
    }
}

Structure readStructure(Bytes data) {
    Structure s;
    s.data = data;
    std::optional<Box> meta;
    // When several top-level meta boxes exist, the last one is used.
    for (const Box& box : boxesIn(data, 0, data.size()))
        if (box.type == fourCC("meta")) meta = box;
    if (!meta) damaged("it has no meta box");
    Reader r{data, meta->begin, meta->end};
    // meta is a full box, so version and flags come before its children.
    r.versionAndFlags();
    bool hasPrimary = false;
    for (const Box& box : boxesIn(data, r.at, meta->end)) {
        if (box.type == fourCC("pitm")) {
            Reader p{data, box.begin, box.end};
            s.primary = itemID(p, p.versionAndFlags().first >= 1);
            hasPrimary = true;
        } else if (box.type == fourCC("iinf")) {
            readItemInfo(s, box);
        } else if (box.type == fourCC("iref")) {
            readReferences(s, box);
        } else if (box.type == fourCC("iprp")) {
            readProperties(s, box);
        } else if (box.type == fourCC("iloc")) {
            readLocations(s, box);
        } else if (box.type == fourCC("idat")) {
            s.itemData = box;
        }
    }
    // The primary ID must both be declared by pitm and appear in items through one of the boxes
    // read above.
    if (!hasPrimary || !s.items.count(s.primary)) damaged("it names no primary image");
    return s;
}

// The item's bytes, its extents joined.
std::vector<std::uint8_t> itemBytes(const Structure& s, const Item& item) {
    // Offsets are relative to the chosen range: the whole file for method 0, or the idat payload
    // for method 1.
    std::size_t begin = 0, end = s.data.size();
    if (item.constructionMethod == 1) {
        if (!s.itemData) damaged("an item lies in item data that is missing");
        begin = s.itemData->begin;
        end = s.itemData->end;
    } else if (item.constructionMethod != 0) {
        fail(Kind::unsupported, "The HEIF data locates an image in a way not read here.");
    }
    std::vector<std::uint8_t> bytes;
    for (const Extent& extent : item.extents) {
        const std::uint64_t offset = item.baseOffset + extent.offset;
        // The first test catches wraparound when adding baseOffset. A zero length means the rest
        // of the range: with a 20-byte idat and offset 4, the extent is 16 bytes.
        if (offset < item.baseOffset || offset > end - begin) damaged("an item lies outside the file");
        const std::uint64_t length = extent.length == 0 ? end - begin - offset : extent.length;
        if (length > end - begin - offset) damaged("an item lies outside the file");
        const auto from = s.data.begin() + std::ptrdiff_t(begin + offset);
        bytes.insert(bytes.end(), from, from + std::ptrdiff_t(length));
    }
    return bytes;
}

// Returns the first associated property of the type, in association order; indices start at 1, so
// any index above the property count is damage.
const Box* propertyOf(const Structure& s, const Item& item, std::uint32_t type) {
    for (std::uint32_t index : item.properties) {
        if (index > s.properties.size()) damaged("an image names a property that is missing");
        const Box& box = s.properties[index - 1];
        if (box.type == type) return &box;
    }
    return nullptr;
}

HeifSize statedSize(const Structure& s, const Item& item) {
    const Box* ispe = propertyOf(s, item, fourCC("ispe"));
    if (!ispe) damaged("an image states no size");
    // ispe is a full box holding a 32-bit width, then a 32-bit height.
    Reader r{s.data, ispe->begin, ispe->end};
    r.versionAndFlags();
    HeifSize size;
    size.width = r.u32();
    size.height = r.u32();
    return size;
}

// Bits of an HEVC parameter set, its emulation prevention bytes taken out.
class BitReader {
public:
    // Drops each emulation prevention byte (a 3 after two zeros) and restarts the zero count, so
    // 00 00 03 01 reads as 00 00 01.
    explicit BitReader(std::span<const std::uint8_t> nal) {
        int zeros = 0;
        for (std::uint8_t b : nal) {
            if (zeros >= 2 && b == 3) {
                zeros = 0;
                continue;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            bytes_.push_back(b);
        }
    }

    // Reads most significant bit first; callers ask for at most 32 bits.
    std::uint32_t bits(int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i) {
            if (position_ >= bytes_.size() * 8) damaged("a parameter set ends early");
            v = v << 1 | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u);
            ++position_;
        }
        return v;
    }
    void skip(int count) {
        for (int i = 0; i < count; ++i) bits(1);
    }
    // Exponential-Golomb coded, as the parameter sets write sizes.
    std::uint64_t unsignedGolomb() {
        // n leading zeros, a 1, then n bits, giving 2^n − 1 plus those bits: 0 0 1 0 1 reads as 3
        // + 1 = 4. Capping zeros at 31 keeps the shift and the bits() call within range.
        int zeros = 0;
        while (bits(1) == 0)
            if (++zeros > 31) damaged("a parameter set holds an impossible number");
        return ((std::uint64_t(1) << zeros) - 1) + bits(zeros);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// NAL unit type 33 is the HEVC sequence parameter set.
constexpr int sequenceParameterSet = 33;

// The luma size a sequence parameter set codes pictures at, conformance cropping not taken
// off: what the decoder allocates.
HeifSize codedSize(std::span<const std::uint8_t> nal) {
    // Walks the sequence parameter set fields up to the luma width and height. The three-bit field
    // read into subLayers counts the sub-layers beyond the first, which is how many flag pairs
    // follow. Those pairs are padded to eight with two bits each. Each present sub-layer profile
    // takes 88 bits and each level 8. Chroma format 3 adds one flag before the sizes.
    BitReader r(nal);
    r.skip(16);  // the NAL unit header
    r.skip(4);   // video parameter set id
    const int subLayers = int(r.bits(3));
    r.skip(1);
    r.skip(96);  // general profile, tier and level
    std::vector<std::pair<bool, bool>> present(std::size_t(subLayers), {false, false});
    for (auto& [profile, level] : present) {
        profile = r.bits(1) != 0;
        level = r.bits(1) != 0;
    }
    if (subLayers > 0) r.skip(2 * (8 - subLayers));
    for (const auto& [profile, level] : present) {
        if (profile) r.skip(88);
        if (level) r.skip(8);
    }
    r.unsignedGolomb();  // sequence parameter set id
    if (r.unsignedGolomb() == 3) r.skip(1);  // chroma format 4:4:4, separate colour planes
    HeifSize size;
    size.width = std::int64_t(r.unsignedGolomb());
    size.height = std::int64_t(r.unsignedGolomb());
    return size;
}

bool isSequenceParameterSet(std::span<const std::uint8_t> nal) {
    // The NAL type sits in bits 1 to 6 of the first header byte.
    return !nal.empty() && ((nal[0] >> 1) & 0x3F) == sequenceParameterSet;
}

// Rounds up to a multiple of 64: 1000 becomes 1024.
std::int64_t wholeBlocks(std::int64_t side) { return (side + 63) / 64 * 64; }

void requireCodedWithin(HeifSize coded, HeifSize stated) {
    // Coding pads pictures up to whole blocks, so a stated width of 1000 allows a coded width of
    // 1024 but not 1088.
    if (coded.width > wholeBlocks(stated.width) || coded.height > wholeBlocks(stated.height)) {
        damaged("a picture is coded at " + std::to_string(coded.width) + " × " + std::to_string(coded.height) +
                " pixels but states " + std::to_string(stated.width) + " × " + std::to_string(stated.height));
    }
}

// Every sequence parameter set of an HEVC image, in its configuration and in its data, codes
// pictures no larger than its stated size.
void checkHEVCImage(const Structure& s, const Item& item, HeifSize stated) {
    const Box* config = propertyOf(s, item, fourCC("hvcC"));
    if (!config) damaged("an HEVC image has no configuration");
    Reader r{s.data, config->begin, config->end};
    // Skips the 21 fixed bytes of the HEVC configuration. The next byte's low two bits give the
    // NAL length-prefix size minus one, then comes the array count. Each array has a type byte and
    // a 16-bit unit count, and each unit has a 16-bit length.
    r.read(21);
    const int lengthSize = (r.u8() & 3) + 1;
    for (int arrays = r.u8(); arrays > 0; --arrays) {
        r.u8();
        for (int units = r.u16(); units > 0; --units) {
            const std::size_t length = r.u16();
            const std::size_t at = r.at;
            // read() checks that the unit lies inside the configuration box before the subspan is
            // taken from the file.
            r.read(length);
            const auto nal = s.data.subspan(at, length);
            if (isSequenceParameterSet(nal)) requireCodedWithin(codedSize(nal), stated);
        }
    }
    // The decoder also takes parameter sets that come with the picture data.
    const std::vector<std::uint8_t> bytes = itemBytes(s, item);
    Reader units{Bytes(bytes), 0, bytes.size()};
    // The picture data is a run of length-prefixed NAL units; a unit needs at least one byte after
    // its prefix, and a prefix claiming more than remains ends the scan.
    while (units.end - units.at > std::size_t(lengthSize)) {
        const std::uint64_t length = units.read(std::size_t(lengthSize));
        if (length > units.end - units.at) break;  // damaged data: the decoder refuses it
        const auto nal = Bytes(bytes).subspan(units.at, std::size_t(length));
        if (isSequenceParameterSet(nal)) requireCodedWithin(codedSize(nal), stated);
        units.at += std::size_t(length);
    }
}

// Returns the targets of the first reference of that type from the item, or null when there is
// none.
const std::vector<std::uint32_t>* referencesFrom(const Structure& s, std::uint32_t type, std::uint32_t from) {
    const auto all = s.references.find(type);
    if (all == s.references.end()) return nullptr;
    for (const auto& [source, targets] : all->second)
        if (source == from) return &targets;
    return nullptr;
}

void requireWithin(HeifSize size, bool withinLimits) {
    if (withinLimits) requireWithinLimits(size.width, size.height);
}

const Item& itemWithID(const Structure& s, std::uint32_t id) {
    const auto it = s.items.find(id);
    if (it == s.items.end()) damaged("an image refers to an item that is missing");
    return it->second;
}

// A grid's tiles are HEVC images of one size that cover its canvas, overlapping its right and
// bottom edge by less than a tile, and no tile is larger than the canvas in whole blocks.
void checkGrid(const Structure& s, std::uint32_t id, const Item& grid, HeifSize stated, bool withinLimits) {
    // The descriptor holds a version byte, then a flags byte whose bit 0 selects 32-bit canvas
    // sizes over 16-bit ones. Next come rows minus one and columns minus one, then canvas width
    // and height, which must match the stated size.
    const std::vector<std::uint8_t> descriptor = itemBytes(s, grid);
    Reader r{Bytes(descriptor), 0, descriptor.size()};
    r.u8();  // version
    const bool wide = (r.u8() & 1) != 0;
    const std::int64_t rows = r.u8() + 1, columns = r.u8() + 1;
    HeifSize canvas;
    canvas.width = wide ? r.u32() : r.u16();
    canvas.height = wide ? r.u32() : r.u16();
    if (canvas.width != stated.width || canvas.height != stated.height) damaged("a grid's size differs from its stated size");

    const auto* tiles = referencesFrom(s, fourCC("dimg"), id);
    // The dimg references of the grid are its tiles, and there must be exactly rows × columns of
    // them.
    if (!tiles || std::int64_t(tiles->size()) != rows * columns) damaged("a grid lacks tiles");
    std::optional<HeifSize> tileSize;
    for (std::uint32_t tileID : *tiles) {
        const Item& tile = itemWithID(s, tileID);
        if (tile.type != fourCC("hvc1")) fail(Kind::unsupported, "A HEIF grid holds tiles not coded with HEVC.");
        const HeifSize size = statedSize(s, tile);
        if (tileSize && (size.width != tileSize->width || size.height != tileSize->height))
            damaged("a grid's tiles differ in size");
        if (!tileSize) {
            tileSize = size;
            requireWithin(size, withinLimits);
            // With a 1000-wide canvas in 2 columns, a 512 tile fits: 1024 ≥ 1000, 512 < 1000, and
            // 512 ≤ 1024. A 1000 tile fails, because one column alone already covers the canvas.
            const bool fitsAcross = size.width * columns >= canvas.width &&
                                    size.width * (columns - 1) < canvas.width &&
                                    size.width <= wholeBlocks(canvas.width);
            const bool fitsDown = size.height * rows >= canvas.height && size.height * (rows - 1) < canvas.height &&
                                  size.height <= wholeBlocks(canvas.height);
            if (!fitsAcross || !fitsDown) damaged("a grid's tiles do not fit its size");
        }
        // Every tile, not just the first, has its parameter sets checked against its stated size.
        checkHEVCImage(s, tile, size);
    }
}

// Only HEVC images and grids of HEVC tiles are accepted. The stated size is checked against the
// limits before any parameter set is read, and that stated size is returned.
HeifSize checkImage(const Structure& s, std::uint32_t id, bool withinLimits) {
    const Item& item = itemWithID(s, id);
    const HeifSize stated = statedSize(s, item);
    requireWithin(stated, withinLimits);
    if (item.type == fourCC("hvc1")) checkHEVCImage(s, item, stated);
    else if (item.type == fourCC("grid")) checkGrid(s, id, item, stated, withinLimits);
    else fail(Kind::unsupported, "The HEIF image is not coded with HEVC.");
    return stated;
}

}  // namespace

HeifSize verifiedHeifSize(Bytes data, bool withinLimits) {
    // Parses the boxes, then checks the primary image and any auxiliary images bound to it.
    const Structure s = readStructure(data);
    const HeifSize size = checkImage(s, s.primary, withinLimits);
    // Alpha and depth images are decoded with the primary one and must be no larger.
    if (const auto all = s.references.find(fourCC("auxl")); all != s.references.end()) {
        for (const auto& [from, targets] : all->second) {
            // Only auxiliary images whose auxl reference names the primary are checked. Each is
            // checked in full, and its stated size must lie within the primary's size rounded up
            // to whole blocks.
            if (std::find(targets.begin(), targets.end(), s.primary) == targets.end()) continue;
            requireCodedWithin(checkImage(s, from, withinLimits), size);
        }
    }
    return size;
}

}  // namespace pelmora::platform::codec
