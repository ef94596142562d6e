#include "zuvidu/zcomp.h"

#include <zlib.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "runtime/base/bytefile.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "zuvidu/bkpformat.h"

namespace qv::zuvidu {

using base::ByteFile;

namespace {

bool failWith(std::string* message, std::string text) {
  if (message) *message = std::move(text);
  return false;
}

// The small window shown while a file is compressed or expanded.
ui::Window busyWindow() {
  ui::Window w("Compressing", "Compressing", ui::WindowKind::Modal);
  w.image("?Image1", "~TIME001.ICO");
  return w;
}

}  // namespace

std::string bkxName(std::string_view file) {
  std::string name(file);
  if (auto slash = name.find_last_of("\\/"); slash != std::string::npos) name = name.substr(slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  return base::upper(base::clip(name)) + ".BKX";
}

bool compressToBkx(std::string_view source, std::string_view bkx, std::string* message) {
  ByteFile in, out;
  if (auto e = in.open(source, kChunkInput, ByteFile::Mode::ReadOnly))
    return failWith(message, "Cannot Open File: " + std::string(source) + " (" + e.describe() + ")");
  if (auto e = out.open(bkx, kChunkHeaderSize + kChunkOutput, ByteFile::Mode::Create))
    return failWith(message, "Error creating ZlibOut: " + std::string(bkx));
  const std::uint64_t size = in.size();
  // Chunks are independent, so a few of them are compressed at once on
  // worker threads (plain zlib calls, nothing of the program's); they are
  // written in order, so the file is the same as one made chunk by chunk.
  struct Chunk {
    std::vector<unsigned char> data = std::vector<unsigned char>(kChunkInput);
    std::vector<unsigned char> out = std::vector<unsigned char>(kChunkHeaderSize + kChunkOutput);
    std::size_t got = 0;
    uLongf len = 0;
    int rc = Z_OK;
    void run() {
      len = kChunkOutput;
      rc = ::compress(out.data() + kChunkHeaderSize, &len, data.data(), got);
    }
  };
  const unsigned width = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<Chunk> batch(width);
  std::uint64_t done = 0;
  int chunks = 0;
  bool last = false;
  // A file is read once, 55000 bytes at a time, until its size is reached;
  // a file of a multiple of 55000 bytes has no empty last chunk.
  while (!last) {
    std::size_t n = 0;
    for (; n < batch.size() && !last; ++n) {
      Chunk& c = batch[n];
      if (auto e = in.readAt(done, c.data.data(), kChunkInput, &c.got); e && e.code != 33)
        return failWith(message, "Cannot Open File: " + std::string(source) + " (" + e.describe() + ")");
      done += c.got;
      last = done >= size;
    }
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < n; ++i) workers.emplace_back([&c = batch[i]] { c.run(); });
    batch[0].run();
    for (auto& w : workers) w.join();
    for (std::size_t i = 0; i < n; ++i) {
      Chunk& c = batch[i];
      if (c.rc == Z_MEM_ERROR) return failWith(message, "Insufficient memory for compression");
      if (c.rc != Z_OK) return failWith(message, "Insufficient room in output buffer for compression");
      const std::string head = encodeChunkHeader({static_cast<std::size_t>(c.len), c.got, last && i + 1 == n});
      std::copy(head.begin(), head.end(), c.out.begin());
      if (auto e = out.append(c.out.data(), kChunkHeaderSize + c.len))
        return failWith(message, "Error adding to ZlibOut: " + std::string(bkx) + " (" + e.describe() + ")");
      ++chunks;
    }
  }
  // The chunk file is only the backup's input: the backup file it goes
  // into is the one flushed to the disk.
  if (out.close()) return failWith(message, "Error closing ZlibOut: " + std::string(bkx));
  if (in.close()) return failWith(message, "Error closing Zlibin: " + std::string(source));
  return chunks > 0;
}

bool expandBkx(std::string_view bkx, std::string_view target, std::string* message) {
  ByteFile in, out;
  if (auto e = in.open(bkx, kChunkHeaderSize + kChunkOutput, ByteFile::Mode::ReadOnly))
    return failWith(message, "Cannot Open File: " + std::string(bkx) + " (" + e.describe() + ")");
  if (auto e = out.open(target, kExpandBuffer, ByteFile::Mode::Create))
    return failWith(message, "Error creating ZlibOut: " + std::string(target));
  std::vector<unsigned char> chunk(kChunkHeaderSize + kChunkOutput), data(kExpandBuffer);
  std::uint64_t at = 0;
  int chunks = 0;
  for (;;) {
    std::size_t got = 0;
    ChunkHeader h;
    // A chunk file that ends before its "XXXZ" chunk is as damaged as one
    // whose bytes do not expand.
    if (auto e = in.readAt(at, chunk.data(), kChunkHeaderSize, &got); e || got != kChunkHeaderSize)
      return failWith(message, "Input Data Corrupted");
    if (!decodeChunkHeader(chunk.data(), h)) return failWith(message, "Input Data Corrupted");
    if (auto e = in.readAt(at + kChunkHeaderSize, chunk.data() + kChunkHeaderSize, h.compressed, &got);
        e || got != h.compressed)
      return failWith(message, "Input Data Corrupted");
    uLongf len = kExpandBuffer;
    const int rc = ::uncompress(data.data(), &len, chunk.data() + kChunkHeaderSize, h.compressed);
    if (rc == Z_MEM_ERROR) return failWith(message, "Insufficient memory for compression");
    if (rc == Z_BUF_ERROR && len == kExpandBuffer)
      return failWith(message, "Insufficient room in output buffer for decompression");
    if (rc != Z_OK || len != h.expanded) return failWith(message, "Input Data Corrupted");
    if (auto e = out.append(data.data(), len))
      return failWith(message, "Error adding to ZlibBKXOut: " + std::string(target) + " (" + e.describe() + ")");
    ++chunks;
    if (h.last) break;
    at += kChunkHeaderSize + h.compressed;
  }
  if (auto e = out.sync(); e || out.close())
    return failWith(message, "Error closing ZlibBKXOut: " + std::string(target));
  in.close();
  return chunks > 0;
}

bool zcomp(std::string_view file, std::string_view source) {
  ui::Window w = busyWindow();
  w.open();
  w.waitCursor(true);
  std::string message;
  const std::string from = source.empty() ? db::findInFolder(file) : std::string(source);
  const bool ok = compressToBkx(from, db::findInFolder(bkxName(file)), &message);
  w.close();
  if (!ok) ui::message(message);
  return ok;
}

bool zucomp(std::string_view file, std::string_view bkx, std::string_view target) {
  ui::Window w = busyWindow();
  w.open();
  w.waitCursor(true);
  std::string message;
  const bool ok = expandBkx(bkx.empty() ? db::findInFolder(bkxName(file)) : std::string(bkx),
                            target.empty() ? db::findInFolder("BKP236X7/" + std::string(file)) : std::string(target),
                            &message);
  w.close();
  if (!ok) ui::message(message);
  return ok;
}

}  // namespace qv::zuvidu
