#include "vault/db/page_salvage.h"

#include <algorithm>
#include <compare>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/file_io.h"
#include "base/secret.h"
#include "vault/backup/backup_header.h"
#include "vault/db/page_cipher.h"

namespace pelko::vault {
namespace {

constexpr std::size_t kPage = PageCipher::kPageSize;
constexpr std::size_t kUsable = PageCipher::kUsableSize;

// Page types of an index b-tree, which is how the records table (keyed by
// entity and id, without row ids) keeps its rows.
constexpr std::uint8_t kIndexInterior = 0x02;
constexpr std::uint8_t kIndexLeaf = 0x0a;

// How much of a cell's payload an index page keeps in the cell before its
// overflow chain, as the engine lays it out.
constexpr std::size_t kMaxLocal = (kUsable - 12) * 64 / 255 - 23;
constexpr std::size_t kMinLocal = (kUsable - 12) * 32 / 255 - 23;

// A row's payload cannot be larger than a file the vault may hold.
constexpr std::uint64_t kMaxPayload = kBackupMaxFileSize;

// The rollback journal: a header at each sector boundary where a segment
// begins, then records of a page number (4 bytes, big-endian), the page as
// stored, and a checksum (4 bytes).
constexpr std::uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr std::size_t kJournalRecord = 4 + kPage + 4;

std::uint32_t read_be(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

// The engine's variable-length integer at `at`, advancing it; nothing when
// it runs past `end`.
std::optional<std::uint64_t> read_varint(std::span<const std::uint8_t> bytes, std::size_t& at, std::size_t end) {
  std::uint64_t value = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= end) return std::nullopt;
    const std::uint8_t byte = bytes[at++];
    if (i == 8) return (value << 8) | byte;
    value = (value << 7) | (byte & 0x7f);
    if ((byte & 0x80) == 0) return value;
  }
  return value;
}

// One stored image of a page.
struct StoredPage {
  std::uint32_t number;
  std::span<const std::uint8_t> bytes;
};

// The pages of the file and of the journal, and their ciphers.
class PageStore {
 public:
  PageStore(std::vector<PageCipher> ciphers, std::vector<StoredPage> file, std::vector<StoredPage> journal)
      : ciphers_(std::move(ciphers)), file_(std::move(file)), journal_(std::move(journal)) {
    for (const auto& p : journal_) journal_by_number_.emplace(p.number, p);
  }

  const std::vector<StoredPage>& file() const { return file_; }
  const std::vector<StoredPage>& journal() const { return journal_; }

  std::optional<SecretBytes> open(const StoredPage& page) const {
    for (const auto& cipher : ciphers_) {
      if (auto opened = cipher.open(page.number, page.bytes)) return opened;
    }
    return std::nullopt;
  }

  // Page `number` as an overflow page of a cell found in the journal or in
  // the file: that source's image first.
  std::optional<SecretBytes> overflow_page(std::uint32_t number, bool from_journal) const {
    const auto in_journal = journal_by_number_.equal_range(number);
    const auto from_file = [&]() -> std::optional<SecretBytes> {
      if (number == 0 || number > file_.size()) return std::nullopt;
      return open(file_[number - 1]);
    };
    if (!from_journal) {
      if (auto page = from_file()) return page;
    }
    for (auto it = in_journal.first; it != in_journal.second; ++it) {
      if (auto page = open(it->second)) return page;
    }
    return from_journal ? from_file() : std::nullopt;
  }

 private:
  std::vector<PageCipher> ciphers_;
  std::vector<StoredPage> file_;
  std::vector<StoredPage> journal_;
  std::multimap<std::uint32_t, StoredPage> journal_by_number_;
};

// The payload of the cell at `at` of `page`, whose payload size is `size`,
// with its overflow chain followed; nothing when the cell or its chain does
// not hold together.
std::optional<SecretBytes> cell_payload(const PageStore& pages, std::span<const std::uint8_t> page, std::size_t at,
                                        std::uint64_t size, bool from_journal) {
  std::size_t local = size;
  if (size > kMaxLocal) {
    const std::size_t surplus = kMinLocal + (size - kMinLocal) % (kUsable - 4);
    local = surplus <= kMaxLocal ? surplus : kMinLocal;
  }
  const bool overflows = local < size;
  if (at + local + (overflows ? 4 : 0) > kUsable) return std::nullopt;
  SecretBytes payload;
  payload.append(page.subspan(at, local));
  if (!overflows) return payload;
  std::uint32_t next = read_be(page, at + local, 4);
  // A chain is at most as long as the pages there are; a loop ends it.
  for (std::size_t hops = 0; payload.size() < size; ++hops) {
    if (next == 0 || hops > pages.file().size() + pages.journal().size()) return std::nullopt;
    const auto overflow = pages.overflow_page(next, from_journal);
    if (!overflow) return std::nullopt;
    const std::size_t take = std::min<std::uint64_t>(size - payload.size(), kUsable - 4);
    payload.append(overflow->span().subspan(4, take));
    next = read_be(overflow->span(), 0, 4);
  }
  return payload;
}

// A row from a record payload: its first four columns (entity, id, data,
// updated_at), each text or a BLOB; nothing otherwise.
std::optional<SalvagedRow> row_of(std::span<const std::uint8_t> payload) {
  std::size_t at = 0;
  const auto header_size = read_varint(payload, at, payload.size());
  if (!header_size || *header_size > payload.size() || *header_size < at) return std::nullopt;
  std::size_t body = *header_size;
  SalvagedValue columns[4];
  for (auto& column : columns) {
    const auto type = read_varint(payload, at, *header_size);
    if (!type || *type < 12) return std::nullopt;
    const std::uint64_t length = (*type - 12) / 2;
    if (length > payload.size() - body) return std::nullopt;
    column.text = *type % 2 == 1;
    column.bytes.assign(reinterpret_cast<const char*>(payload.data() + body), length);
    body += length;
  }
  return SalvagedRow{std::move(columns[0]), std::move(columns[1]), std::move(columns[2]), std::move(columns[3])};
}

// Every row in the cells of `page`, when it is a page of an index b-tree.
template <class Take>
void rows_of_page(const PageStore& pages, const StoredPage& stored, bool from_journal, Take take) {
  const auto opened = pages.open(stored);
  if (!opened) return;
  const std::span<const std::uint8_t> page = opened->span().first(kUsable);
  const std::size_t header = stored.number == 1 ? 100 : 0;
  const std::uint8_t type = page[header];
  if (type != kIndexLeaf && type != kIndexInterior) return;
  const std::size_t header_size = type == kIndexLeaf ? 8 : 12;
  const std::size_t cells = read_be(page, header + 3, 2);
  const std::size_t pointers = header + header_size;
  if (pointers + 2 * cells > kUsable) return;
  for (std::size_t i = 0; i < cells; ++i) {
    std::size_t at = read_be(page, pointers + 2 * i, 2);
    if (at < pointers + 2 * cells || at >= kUsable) continue;
    if (type == kIndexInterior) at += 4;  // the left child's page number
    const auto size = read_varint(page, at, kUsable);
    if (!size || *size > kMaxPayload) continue;
    const auto payload = cell_payload(pages, page, at, *size, from_journal);
    if (!payload) continue;
    if (auto row = row_of(payload->span())) take(std::move(*row));
  }
}

// The file's whole pages; the bytes past the last one are left out.
std::vector<StoredPage> file_pages(std::span<const std::uint8_t> bytes) {
  std::vector<StoredPage> pages;
  for (std::size_t at = 0; at + kPage <= bytes.size(); at += kPage) {
    pages.push_back({static_cast<std::uint32_t>(at / kPage + 1), bytes.subspan(at, kPage)});
  }
  return pages;
}

// The page images of a rollback journal, segment by segment; a record cut
// short ends it.
std::vector<StoredPage> journal_pages(std::span<const std::uint8_t> bytes) {
  std::vector<StoredPage> pages;
  std::size_t at = 0;
  while (at + 28 <= bytes.size() && std::equal(std::begin(kJournalMagic), std::end(kJournalMagic), bytes.begin() + at)) {
    const std::uint32_t records = read_be(bytes, at + 8, 4);
    const std::size_t sector = read_be(bytes, at + 20, 4);
    const std::size_t page_size = read_be(bytes, at + 24, 4);
    if (page_size != kPage || sector < 28 || sector > 65536) break;
    std::size_t record = at + sector;
    // A segment whose count was never written runs to the end of the file.
    const bool counted = records != 0 && records != 0xffffffff;
    std::size_t taken = 0;
    for (; (!counted || taken < records) && record + kJournalRecord <= bytes.size(); ++taken) {
      const std::uint32_t number = read_be(bytes, record, 4);
      if (number == 0) break;
      pages.push_back({number, bytes.subspan(record + 4, kPage)});
      record += kJournalRecord;
    }
    if (!counted) break;
    // The next segment begins at the next sector boundary.
    at = (record + sector - 1) / sector * sector;
  }
  return pages;
}

// The file's bytes, bounded; none when it is not there.
Result<std::vector<std::uint8_t>> read_bounded(const std::filesystem::path& path) {
  auto file = ReadableFile::open(path, {.not_regular = VaultError::io, .if_missing = VaultError::not_initialized});
  if (!file) {
    if (file.error() == VaultError::not_initialized) return std::vector<std::uint8_t>{};
    return file.error();
  }
  return file->read_up_to(kBackupMaxFileSize);
}

// A row's key in the listing's order: entity, then id, each compared whole,
// text before BLOB (as the engine orders values of the two classes) and
// then byte by byte, a prefix first.
struct RowKey {
  bool entity_blob;
  std::string entity;
  bool id_blob;
  std::string id;
  friend auto operator<=>(const RowKey&, const RowKey&) = default;
};

RowKey row_key(const SalvagedRow& row) {
  return {!row.entity.text, row.entity.bytes, !row.id.text, row.id.bytes};
}

// A cipher for each key under each salt: the file's own, and `kept_salt`
// when it is another.
Result<std::vector<PageCipher>> ciphers_for(std::span<const DbKey> keys, std::span<const std::uint8_t> file_salt,
                                            std::span<const std::uint8_t> kept_salt) {
  std::vector<std::span<const std::uint8_t>> salts{file_salt};
  if (kept_salt.size() == PageCipher::kSaltSize && !std::equal(kept_salt.begin(), kept_salt.end(), file_salt.begin())) {
    salts.push_back(kept_salt);
  }
  std::vector<PageCipher> ciphers;
  for (const auto salt : salts) {
    for (const DbKey key : keys) {
      auto cipher = PageCipher::make(key, salt.first<PageCipher::kSaltSize>());
      if (!cipher) return cipher.error();
      ciphers.push_back(std::move(*cipher));
    }
  }
  return ciphers;
}

}  // namespace

Result<std::vector<SalvagedRow>> salvage_rows(const std::filesystem::path& db_path,
                                              const std::filesystem::path& journal_path,
                                              std::span<const DbKey> keys, std::span<const std::uint8_t> kept_salt) {
  auto file = read_bounded(db_path);
  if (!file) return file.error();
  if (file->size() < PageCipher::kSaltSize) return std::vector<SalvagedRow>{};
  auto journal = read_bounded(journal_path);
  if (!journal) return journal.error();

  auto ciphers = ciphers_for(keys, std::span(*file).first(PageCipher::kSaltSize), kept_salt);
  if (!ciphers) return ciphers.error();
  const PageStore pages(std::move(*ciphers), file_pages(*file), journal_pages(*journal));

  // By key: entity, then id, byte by byte, as the listing orders them.
  std::map<RowKey, SalvagedRow> rows;
  const auto keep = [&](SalvagedRow row) {
    auto [it, added] = rows.try_emplace(row_key(row), row);
    if (!added && row.updated_at.bytes > it->second.updated_at.bytes) it->second = std::move(row);
  };
  for (const auto& page : pages.file()) rows_of_page(pages, page, /*from_journal=*/false, keep);
  for (const auto& page : pages.journal()) rows_of_page(pages, page, /*from_journal=*/true, keep);

  std::vector<SalvagedRow> out;
  out.reserve(rows.size());
  for (auto& [key, row] : rows) out.push_back(std::move(row));
  return out;
}

Result<bool> pages_open_with_salt(const std::filesystem::path& db_path, std::span<const DbKey> keys,
                                  std::span<const std::uint8_t> salt) {
  if (salt.size() != PageCipher::kSaltSize) return false;
  auto file = read_bounded(db_path);
  if (!file) return file.error();
  const auto ciphers = ciphers_for(keys, salt, {});
  if (!ciphers) return ciphers.error();
  for (const auto& page : file_pages(*file)) {
    for (const auto& cipher : *ciphers) {
      if (cipher.open(page.number, page.bytes)) return true;
    }
  }
  return false;
}

}  // namespace pelko::vault
