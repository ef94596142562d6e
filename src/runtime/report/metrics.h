// Text measurement for laying out reports, in thousandths of an inch.
//
// QtMetrics measures with the installed fonts (what is printed). FixedMetrics
// gives every character the same width so that golden files do not change
// when the fonts of the machine do.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "runtime/report/layout.h"

namespace qv::report {

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual int ascent(const Font& f) const = 0;
  virtual int height(const Font& f) const = 0;  // line spacing
  // Below the baseline: with the ascent, where the letters stand in a line
  // (the line spacing adds the space between lines).
  virtual int descent(const Font& f) const { return height(f) - ascent(f); }
  virtual int width(const Font& f, std::string_view text) const = 0;
};

class FixedMetrics final : public FontMetrics {
 public:
  int ascent(const Font& f) const override;
  int height(const Font& f) const override;
  int width(const Font& f, std::string_view text) const override;
};

class QtMetrics final : public FontMetrics {
 public:
  QtMetrics();
  ~QtMetrics() override;
  int ascent(const Font& f) const override;
  int height(const Font& f) const override;
  int descent(const Font& f) const override;
  int width(const Font& f, std::string_view text) const override;

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

// The installed face that stands in for a face named by a layout (Arial,
// Times New Roman, MS Sans Serif, Fixedsys, ...); other names pass through.
std::string installedFace(std::string_view face);

}  // namespace qv::report
