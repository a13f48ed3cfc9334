/*
 * Serves files from an immutable map of relative path to contents held by a shared pointer. The
 * map is replaced whole under mutex_, so readers copy the pointer and search without the lock. The
 * constructor scans once, encoding as it goes, and then starts a worker. The worker rescans on a
 * timer or when rescan asks; asked_ and done_ are ticket counters that pair each request with a
 * finished scan. stamps_ keeps modification time and size per file so unchanged files are skipped.
 */
#include "net/file_table.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "net/content_coding.h"
#include "net/static_files.h"

namespace pf::server {

namespace fs = std::filesystem;

namespace {

// Compares path components, so "/srv/ui" contains "/srv/ui/a.js" but not "/srv/uix/a.js", which a
// string prefix test would accept.
bool isInside(const fs::path& root, const fs::path& file) {
  auto r = root.begin();
  auto f = file.begin();
  for (; r != root.end(); ++r, ++f)
    if (f == file.end() || *r != *f) return false;
  return true;
}

bool worthEncoding(const std::string& relative, std::size_t size) {
  return size >= FileTable::kMinEncodeBytes && size <= FileTable::kMaxEncodeBytes &&
         compressible(contentTypeFor(relative));
}

// Null only when the file cannot be opened.
std::shared_ptr<ServedFile> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream body;
  body << in.rdbuf();
  auto file = std::make_shared<ServedFile>();
  file->body = std::move(body).str();
  return file;
}

// A copy no smaller than the body stays empty, so the body is served instead.
void encode(ServedFile& file) {
  if (auto br = brotliEncode(file.body); br && br->size() < file.body.size())
    file.brotli = std::move(*br);
  if (auto gz = gzipEncode(file.body); gz && gz->size() < file.body.size())
    file.gzip = std::move(*gz);
}

}  // namespace

FileTable::FileTable(fs::path root, FileTableOptions options)
    : root_(std::move(root)), options_(std::move(options)), table_(std::make_shared<Map>()) {
  scan(true);
  worker_ = std::thread([this] { loop(); });
}

FileTable::~FileTable() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot miss it between testing its predicate and starting
    // to wait.
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::shared_ptr<const ServedFile> FileTable::find(const std::string& relative) const {
  std::shared_ptr<const Map> table;
  {
    std::lock_guard lock(mutex_);
    table = table_;
  }
  const auto it = table->find(relative);
  return it == table->end() ? nullptr : it->second;
}

void FileTable::rescan() {
  std::unique_lock lock(mutex_);
  // Example: with asked_ at 3 this caller waits for done_ to reach 4, which only a scan started
  // after the request sets; stopping also releases it.
  const unsigned long ticket = ++asked_;
  wake_.notify_all();
  scanned_.wait(lock, [&] { return stopping_ || done_ >= ticket; });
}

void FileTable::loop() {
  // Compressing a large file takes seconds of processor time: it yields to the I/O thread.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, options_.rescanEvery, [&] { return stopping_ || asked_ > done_; });
    if (stopping_) break;
    // The ticket is read before the scan, so a request arriving during it stays pending and gets a
    // scan of its own.
    const unsigned long ticket = asked_;
    lock.unlock();
    try {
      // The scan runs without the lock, so find and rescan callers are not held up meanwhile.
      scan(false);
    } catch (const std::exception& e) {
      std::cerr << "Interface : relecture du dossier impossible : " << e.what() << std::endl;
    }
    lock.lock();
    // max keeps done_ from moving backwards.
    done_ = std::max(done_, ticket);
    scanned_.notify_all();
  }
  // On stop, every pending ticket counts as done, so blocked rescan callers return.
  done_ = asked_;
  scanned_.notify_all();
}

// Copy on write: readers holding the old map keep a consistent view, and a null file removes the
// entry.
void FileTable::publish(const std::string& relative, std::shared_ptr<const ServedFile> file) {
  std::lock_guard lock(mutex_);
  auto next = std::make_shared<Map>(*table_);
  if (file)
    (*next)[relative] = std::move(file);
  else
    next->erase(relative);
  table_ = std::move(next);
}

void FileTable::scan(bool atStart) {
  std::set<std::string> present;
  std::vector<std::pair<std::string, std::shared_ptr<ServedFile>>> toEncode;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e) || e) continue;
    const std::string relative = it->path().lexically_relative(root_).generic_string();
    present.insert(relative);
    const auto size = it->file_size(e);
    // On a size error the stamp takes size 0, and the entry is skipped just below.
    const Stamp stamp{it->last_write_time(e), e ? 0 : size};
    if (e) continue;
    // A symbolic link is stamped with its target; one leading out is kept as such, never read.
    const auto known = stamps_.find(relative);
    if (known != stamps_.end() && known->second == stamp) continue;
    stamps_[relative] = stamp;
    if (it->is_symlink(e)) {
      const fs::path target = fs::canonical(it->path(), e);
      if (e || !isInside(root_, target)) {
        auto outside = std::make_shared<ServedFile>();
        outside->outside = true;
        publish(relative, std::move(outside));
        continue;
      }
    }
    if (size > kMaxBytes) {
      std::cerr << "Interface : " << relative << " dépasse " << (kMaxBytes >> 20)
                << " Mio et n'est pas servi." << std::endl;
      publish(relative, nullptr);
      continue;
    }
    auto file = readFile(it->path());
    if (!file) {
      // Dropping the stamp makes the next scan try the file again.
      stamps_.erase(relative);  // tried again at the next look
      continue;
    }
    if (worthEncoding(relative, file->body.size())) {
      if (atStart)
        encode(*file);
      else
        toEncode.emplace_back(relative, file);
    }
    publish(relative, std::move(file));
  }
  // Files that this walk did not find are unpublished and forgotten.
  for (auto it = stamps_.begin(); it != stamps_.end();) {
    if (present.count(it->first)) {
      ++it;
      continue;
    }
    publish(it->first, nullptr);
    it = stamps_.erase(it);
  }
  // The new bodies are served already; their copies replace them one by one as they are made.
  for (auto& [relative, file] : toEncode) {
    if (options_.beforeEncode) options_.beforeEncode(relative);
    auto copy = std::make_shared<ServedFile>(*file);
    encode(*copy);
    std::lock_guard lock(mutex_);
    const auto current = table_->find(relative);
    // The copy replaces the entry only if it still holds the body it was made from; a later
    // publish wins otherwise.
    if (current == table_->end() || current->second != file) continue;  // changed or gone since
    auto next = std::make_shared<Map>(*table_);
    (*next)[relative] = std::move(copy);
    table_ = std::move(next);
  }
}

}  // namespace pf::server
