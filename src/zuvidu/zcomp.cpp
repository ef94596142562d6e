#include "zuvidu/zcomp.h"

#include <zlib.h>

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
  std::vector<unsigned char> data(kChunkInput), chunk(kChunkHeaderSize + kChunkOutput);
  std::uint64_t done = 0;
  int chunks = 0;
  // A file is read once, 55000 bytes at a time, until its size is reached;
  // a file of a multiple of 55000 bytes has no empty last chunk.
  do {
    std::size_t got = 0;
    if (auto e = in.readAt(done, data.data(), kChunkInput, &got); e && e.code != 33)
      return failWith(message, "Cannot Open File: " + std::string(source) + " (" + e.describe() + ")");
    done += got;
    uLongf len = kChunkOutput;
    const int rc = ::compress(chunk.data() + kChunkHeaderSize, &len, data.data(), got);
    if (rc == Z_MEM_ERROR) return failWith(message, "Insufficient memory for compression");
    if (rc != Z_OK) return failWith(message, "Insufficient room in output buffer for compression");
    ChunkHeader h{static_cast<std::size_t>(len), got, done >= size};
    const std::string head = encodeChunkHeader(h);
    std::copy(head.begin(), head.end(), chunk.begin());
    if (auto e = out.append(chunk.data(), kChunkHeaderSize + len))
      return failWith(message, "Error adding to ZlibOut: " + std::string(bkx) + " (" + e.describe() + ")");
    ++chunks;
    if (h.last) break;
  } while (true);
  if (auto e = out.sync(); e || out.close())
    return failWith(message, "Error closing ZlibOut: " + std::string(bkx));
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

bool zucomp(std::string_view file) {
  ui::Window w = busyWindow();
  w.open();
  w.waitCursor(true);
  std::string message;
  const bool ok =
      expandBkx(db::findInFolder(bkxName(file)), db::findInFolder("BKP236X7/" + std::string(file)), &message);
  w.close();
  if (!ok) ui::message(message);
  return ok;
}

}  // namespace qv::zuvidu
