#pragma once
// The 0-100 health score of a smart-care run and its four pillars: storage
// (up to 35 points), security (30), performance (20) and application
// hygiene (15), with the letter grade and colour the dashboard shows. A
// plain value.

#include <cstdint>
#include <string>

namespace sorvik {

struct SmartCareHealthBreakdown {
  // Clamps each pillar to its range; the overall score is their sum.
  SmartCareHealthBreakdown(int64_t storageScore, int64_t securityScore, int64_t performanceScore,
                           int64_t appHygieneScore);

  int overallScore = 0;
  int storageScore = 0;      // 0-35
  int securityScore = 0;     // 0-30
  int performanceScore = 0;  // 0-20
  int appHygieneScore = 0;   // 0-15

  // "A+" from 90, "A" from 80, "B" from 68, "C" from 50, else "D".
  std::string gradeLabel() const;
  // 0x47E6C1 from 82, 0xFBBF24 from 62, else 0xFB7185.
  uint32_t accentHex() const;

  friend bool operator==(const SmartCareHealthBreakdown&, const SmartCareHealthBreakdown&) = default;
};

}  // namespace sorvik
