// Progress stops: 100 evenly spaced values between the first and the last
// record of a list's order, the values of its scroll thumb's positions 1 to
// 100. Numbers for a numeric order, key texts (capital letters) for a text
// key. Each list keeps its own run; the free functions work on the calling
// logical thread's run, so browses on two threads never mix their stops.
#pragma once
#include <string>
#include <string_view>

namespace qv {

class NumberStops {
 public:
  // The 1st stop is low, the 100th high; calls after the 100th go on with
  // the same step.
  void build(double low, double high);
  double next();

 private:
  double low_ = 0, high_ = 0, step_ = 0;
  int count_ = 0;
};

class KeyStops {
 public:
  // low and high: the first and last record's key text; length: the key
  // field's width in characters (1 to 255).
  void build(std::string_view low, std::string_view high, int length);
  std::string next();

 private:
  std::string prefix_, lowTail_, highTail_;
  long long lowValue_ = 0, highValue_ = 0, step_ = 0;
  int count_ = 0;
};

void BuildNumberStops(double low, double high);
double NextNumberStop();
void BuildKeyStops(std::string_view low, std::string_view high, int length);
std::string NextKeyStop();

}  // namespace qv
