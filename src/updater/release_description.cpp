/*
 * Turns the body served at the update endpoint into a Release, a failure text, or an empty
 * optional when nothing newer is offered. The version is judged before the platforms are looked
 * at, so a description of an equal or older version succeeds even if it lists no package for this
 * machine.
 */
#include "updater/release_description.h"

#include "base/json_members.h"
#include "updater/update_texts.h"

namespace pelko::updater {
namespace {

std::optional<std::string> optional_text(const nlohmann::json& obj, std::string_view key) {
  std::string text;
  if (!read_json_text(obj, key, text)) return std::nullopt;
  return text;
}

}  // namespace

Outcome<std::optional<Release>> read_release_description(std::string_view body, const SemVer& running,
                                                         const std::string& platform) {
  // Without exceptions, malformed text yields a discarded value, which is not an object, so broken
  // JSON and a bare array end in the same failure.
  nlohmann::json doc = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return fail(texts::bad_description);
  auto version_text = optional_text(doc, "version");
  if (!version_text) return fail(texts::bad_description);
  auto version = parse_semver(*version_text);
  if (!version) return fail(texts::bad_version);
  if (!is_newer(*version, running)) return std::optional<Release>{};

  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object()) return fail(texts::bad_description);
  auto entry = platforms->find(platform);
  if (entry == platforms->end()) return fail(texts::no_linux_package);
  if (!entry->is_object()) return fail(texts::bad_description);
  auto url = optional_text(*entry, "url");
  auto signature = optional_text(*entry, "signature");
  if (!url || !signature) return fail(texts::bad_description);

  Release release;
  release.version = *version_text;
  release.notes = optional_text(doc, "notes");
  release.pub_date = optional_text(doc, "pub_date");
  release.url = std::move(*url);
  release.signature = std::move(*signature);
  // Moved last, because `entry` and `platforms` point into `doc` and the optional texts are read
  // from it.
  release.raw = std::move(doc);
  return std::optional<Release>(std::move(release));
}

}  // namespace pelko::updater
