/*
 * Builds the controls and bands of a declared report and works out what depends on several of them
 * together. The free functions fill a default control with its kind, place and content, and
 * addBand() stores the band that will hold such controls. Lookups return pointers into the
 * layout's own vectors, so adding a band or control afterwards can leave them dangling.
 */
#include "runtime/report/layout.h"

namespace qv::report {

namespace {

Control make(ControlKind kind, Rect at) {
  Control c;
  c.kind = kind;
  c.at = at;
  return c;
}

}  // namespace

Control fixedText(Rect at, std::string text) {
  Control c = make(ControlKind::String, at);
  c.text = std::move(text);
  return c;
}
Control textField(Rect at, Source source, base::Picture picture) {
  Control c = make(ControlKind::Text, at);
  c.source = std::move(source);
  c.picture = std::move(picture);
  return c;
}
Control totalField(Rect at, int total, base::Picture picture) {
  Control c = make(ControlKind::Text, at);
  c.total = total;
  c.picture = std::move(picture);
  return c;
}
Control memoField(Rect at, Source source) {
  Control c = make(ControlKind::Memo, at);
  c.source = std::move(source);
  return c;
}
Control richTextField(Rect at, Source source) {
  Control c = make(ControlKind::RichText, at);
  c.source = std::move(source);
  return c;
}
Control lineControl(Rect at) { return make(ControlKind::Line, at); }
Control boxControl(Rect at) { return make(ControlKind::Box, at); }
Control checkBox(Rect at, Source source) {
  Control c = make(ControlKind::Check, at);
  c.source = std::move(source);
  return c;
}
Control imageControl(Rect at, std::string file) {
  Control c = make(ControlKind::Image, at);
  c.text = std::move(file);
  return c;
}
Control pageNumberField(Rect at, base::Picture picture) {
  Control c = make(ControlKind::PageNumber, at);
  c.picture = std::move(picture);
  return c;
}
Control pageCountField(Rect at, base::Picture picture) {
  Control c = make(ControlKind::PageCount, at);
  c.picture = std::move(picture);
  return c;
}

// The reference is good until the next addBand(), which may move the bands to new storage.
Band& ReportLayout::addBand(std::string name, BandKind kind, Rect at) {
  Band b;
  b.name = std::move(name);
  b.kind = kind;
  b.at = at;
  bands.push_back(std::move(b));
  return bands.back();
}

Band* ReportLayout::band(std::string_view name) {
  for (auto& b : bands)
    if (b.name == name) return &b;
  return nullptr;
}

// Ids are optional, so a blank one is never matched, even when asked for; of duplicates the first
// in band order is found.
Control* ReportLayout::control(std::string_view id) {
  for (auto& b : bands)
    for (auto& c : b.controls)
      if (!c.id.empty() && c.id == id) return &c;
  return nullptr;
}

std::string ReportLayout::heading() const {
  const Control* best = nullptr;
  double bestSize = 0;
  for (const Band& b : bands) {
    if (b.kind != BandKind::PageHeader) continue;
    for (const Control& c : b.controls) {
      if (c.kind != ControlKind::String || c.text.empty()) continue;
      // A control without a font in a band set to 14 points counts as 14.
      const double size = (c.font ? *c.font : b.font ? *b.font : font).size;
      if (!best || size > bestSize) best = &c, bestSize = size;
    }
  }
  return best ? best->text : std::string();
}

// Bands and controls are overwritten too, since a font of their own would win over the report's.
void ReportLayout::setFontEverywhere(const Font& f) {
  font = f;
  for (auto& b : bands) {
    b.font = f;
    for (auto& c : b.controls) c.font = f;
  }
}

// Set the page size, landscape and the header and footer heights first. With margins of 500 on
// portrait A4, w is 7268 and h 10693; a header of 800 and a footer of 300 put the footer at y
// 10893 and the body at 1300, 9593 high.
void ReportLayout::setMargins(int left, int top, int right, int bottom) {
  int w = (landscape ? pageHeight : pageWidth) - left - right;
  int h = (landscape ? pageWidth : pageHeight) - top - bottom;
  int headerH = 0, footerH = 0;
  for (auto& b : bands) {
    if (b.kind == BandKind::PageHeader) {
      b.at = {left, top, w, b.at.h};
      headerH = b.at.h;
    }
  }
  for (auto& b : bands) {
    if (b.kind == BandKind::PageFooter) {
      b.at = {left, top + h - b.at.h, w, b.at.h};
      footerH = b.at.h;
    }
  }
  body = {left, top + headerH, w, h - headerH - footerH};
}

}  // namespace qv::report
