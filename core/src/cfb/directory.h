// The directory: an array of 128-byte entries stored in a sector chain, each
// storage's children forming a red-black tree linked by sibling ids.
//
// load_directory reads every entry, then walks the root storage's tree from
// its child link through left and right siblings, visiting each entry at most
// once. Refused: a first entry that is not the root, a link to an id past the
// last entry, an entry reached twice (a loop), a tree node that is neither a
// storage nor a stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cfb/byte_source.h"
#include "cfb/header.h"
#include "cfb/sector_table.h"
#include "util/result.h"

namespace lumacel::cfb {

enum class EntryType : uint8_t { Unallocated = 0, Storage = 1, Stream = 2, Root = 5 };

struct DirectoryEntry {
  std::u16string name;  // up to the first NUL, at most 32 code units
  uint8_t type = 0;     // an EntryType value, or anything a damaged file holds
  uint32_t left = kNoStream;
  uint32_t right = kNoStream;
  uint32_t child = kNoStream;
  uint32_t start_sector = kEndOfChain;
  uint64_t size = 0;  // version 3 files: the low 32 bits only, as readers must
};

struct Directory {
  std::vector<DirectoryEntry> entries;  // entries[0] is the root storage
  std::vector<uint32_t> root_children;  // ids in the root's tree, ascending
};

// Parses one 128-byte entry; major_version decides how wide the size is.
DirectoryEntry parse_entry(std::span<const uint8_t> bytes, uint16_t major_version);

Result<Directory, std::string> load_directory(const ByteSource& source, const Header& header,
                                              const SectorTable& table);

}  // namespace lumacel::cfb
