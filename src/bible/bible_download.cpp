#include "bible/bible_download.h"

#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "bible/bible_file.h"
#include "bible/catalogue_client.h"
#include "bible/registry.h"
#include "lib/durable_file.h"
#include "lib/log.h"

namespace fs = std::filesystem;

namespace vl::bible {
namespace {

// Holds an id in bible_downloads from the start of a download to its end,
// whatever the outcome.
class Reservation {
 public:
  static Result<Reservation> take(Dbs& dbs, std::string id) {
    auto downloads = VL_TRY(dbs.bible_downloads.lock());
    if (!downloads->insert(id).second) return fail(kAlreadyDownloading);
    return Reservation(dbs, std::move(id));
  }
  Reservation(Reservation&& other) noexcept : dbs_(std::exchange(other.dbs_, nullptr)), id_(std::move(other.id_)) {}
  Reservation& operator=(Reservation&&) = delete;
  ~Reservation() {
    if (!dbs_) return;
    if (auto downloads = dbs_->bible_downloads.lock()) (*downloads)->erase(id_);  // poisoned: the id stays
  }

 private:
  Reservation(Dbs& dbs, std::string id) : dbs_(&dbs), id_(std::move(id)) {}
  Dbs* dbs_;
  std::string id_;
};

// The announced body size: an unsigned decimal "content-length" ("+" allowed),
// 0 when it is missing or does not parse.
std::uint64_t announced_length(const HttpHead& head) {
  auto value = head.header("content-length");
  if (!value) return 0;
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return n;
}

std::optional<std::string> download_url(const std::vector<Remote>& catalogue, std::string_view id,
                                        std::string_view download_prefix) {
  for (const auto& entry : catalogue)
    if (auto offered = catalogue_download(entry, download_prefix); offered && offered->id == id) return offered->url;
  return std::nullopt;
}

// One file on its way to the part file, with its progress events.
class Transfer {
 public:
  Transfer(Dbs& dbs, Host& host, const BibleDownloadConfig& config, std::string id, fs::path final_path)
      : dbs_(dbs), host_(host), config_(config), id_(std::move(id)), final_path_(std::move(final_path)) {}

  // The part file holds the whole body when this succeeds.
  Status run(std::string url) {
    HttpBody body{
        .cap = config_.max_bytes + 1,
        .on_head = [this](const HttpHead& head) { return stop_on_error(start(head)); },
        .on_data = [this](std::string_view piece) { return stop_on_error(take(piece)); },
    };
    auto answer = bible_http_get(config_.site, std::move(url), body, config_.site.file_deadline);
    if (stopped_) return fail(std::move(*stopped_));
    if (!answer) {
      const HttpFailure& f = answer.error();
      if (f.kind == HttpFailure::Kind::Transport && f.in_body) return fail("Download failed: " + f.text);
      return fail(bible_http_message(f));
    }
    if (answer->cut) return fail(kTooLarge);
    if (!part_) return fail(kNotAValidBible);  // a 2xx answer always has a head; this one had none
    emit(done_);
    return ok();
  }

  DurableWriter& part() { return *part_; }

 private:
  // Keeps the error with its log mark; the client only needs to stop.
  Status stop_on_error(Status s) {
    if (!s) stopped_ = s.error();
    return s;
  }

  Status start(const HttpHead& head) {
    total_ = announced_length(head);
    if (total_ > config_.max_bytes) return fail(kTooLarge);  // before anything is written
    part_.emplace(VL_TRY(logged(DurableWriter::open(final_path_, *dbs_.files))));
    return ok();
  }

  Status take(std::string_view piece) {
    if (done_ + piece.size() > config_.max_bytes) return fail(kTooLarge);
    VL_CHECK(logged(part_->write(piece)));
    done_ += piece.size();
    if (done_ - last_event_ >= kProgressStep) {
      emit(total_);
      last_event_ = done_;
    }
    return ok();
  }

  void emit(std::uint64_t total) { host_.emit("bible:progress", Json{{"id", id_}, {"done", done_}, {"total", total}}); }

  Dbs& dbs_;
  Host& host_;
  const BibleDownloadConfig& config_;
  std::string id_;
  fs::path final_path_;
  std::optional<DurableWriter> part_;  // removes the part file unless committed
  std::optional<Error> stopped_;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  std::uint64_t last_event_ = 0;
};

// Moves the checked part file over the installed one in one rename: a crash
// leaves the old version or the new one, and commands that still hold the old
// connection keep reading the old file.
Status install(Dbs& dbs, const std::string& id, DurableWriter& part, const fs::path& final_path) {
  Status committed = part.commit();
  if (!committed && !part.in_place()) return fail(kCouldNotSave);
  // The new file is in place; only its folder entry may not yet survive a power cut.
  if (!committed) log_line("ERROR", "The Bible folder could not be synced: " + committed.error().message);
  auto bible = read_bible_file(final_path, true);
  if (!bible) return fail(kNotAValidBible);  // the old connection still serves its readers until the next start
  VL_CHECK(register_bible(dbs, std::move(*bible)));
  return remove_search_index(dbs, id);
}

Result<bool> is_removable(Dbs& dbs, std::string_view id) {
  auto list = VL_TRY(dbs.bible_list.read());
  for (const auto& v : *list)
    if (v.id == id && v.removable) return true;
  return false;
}

}  // namespace

Status download_bible(Dbs& dbs, Host& host, const BibleDownloadConfig& config, std::string_view requested) {
  // Nothing else ever offers such an id, and no path is built from any other.
  if (!is_bible_id(requested)) return fail(kNotInCatalog);
  if (VL_TRY(built_in_ids(dbs)).contains(std::string(requested))) return fail(kComesWithProgram);
  auto reservation = VL_TRY(Reservation::take(dbs, std::string(requested)));

  auto catalogue = VL_TRY(fetch_catalogue(config.site));
  auto url = download_url(catalogue, requested, config.site.download_prefix);
  if (!url) return fail(kNotInCatalog);
  const std::string id(requested);
  std::error_code ec;
  fs::create_directories(dbs.bibles_dir, ec);
  if (ec) return logged(fail(os_error_text(ec)));

  fs::path final_path = dbs.bibles_dir / (id + ".sqlite");
  Transfer transfer(dbs, host, config, id, final_path);
  VL_CHECK(transfer.run(std::move(*url)));
  VL_CHECK(validate_bible_file(transfer.part().temp()));
  return install(dbs, id, transfer.part(), final_path);
}

Status remove_bible(Dbs& dbs, std::string_view id) {
  Status removed;
  {
    // Held until the file is gone, so that no download of the id installs meanwhile.
    auto downloads = VL_TRY(dbs.bible_downloads.lock());
    if (downloads->contains(std::string(id))) return fail(kRemoveWhileDownloading);
    if (!VL_TRY(is_removable(dbs, id))) return fail(kCannotRemove);
    VL_CHECK(unregister_bible(dbs, id));
    removed = dbs.files->remove(dbs.bibles_dir / (std::string(id) + ".sqlite"));
  }
  // The index lock may wait for a build; no download start waits with it.
  (void)remove_search_index(dbs, id);
  return logged(std::move(removed));
}

}  // namespace vl::bible
