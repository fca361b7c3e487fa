/*
 * Builds the ready-made techniques from a local table: one loop turns the rows, in table order,
 * into separately owned CTechnique objects carrying formula text, placement and parameters.
 */
#include "formula/tech_samples.h"

namespace {

struct CSample {
  const char* name;
  int32_t placement;
  const char* formula;
  // The names are those the formula text uses, such as M1 in SMA(RSV,M1,1); a formula with fixed
  // periods only, like CV6_QSDD, leaves the list empty.
  std::vector<CTechParameter> params;
};

}  // namespace

// Each call makes new objects that the caller owns.
std::vector<std::unique_ptr<CTechnique>> MakeSampleTechniques() {
  // Statement order within a formula matters: in CV2_KDJ, J reads K and D, so both have to come
  // before it.
  const CSample samples[] = {
      {"CV1_MA", kTechPlacementMain, "S:=SUM(CLOSE, N)/N;\r\nMYMA:S;", {{"N", "", 1, 200, 10}}},
      {"CV2_KDJ",
       kTechPlacementSecondary,
       "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;\r\nK:SMA(RSV,M1,1);\r\nD:SMA(K,M2,1);\r\nJ:3*K-2*D;",
       {{"N", "", 1, 200, 9}, {"M1", "", 1, 200, 3}, {"M2", "", 1, 200, 3}}},
      {"CV3_OBV",
       kTechPlacementSecondary,
       "VA:=IF(CLOSE>REF(CLOSE,1),VOL,-VOL);\r\nOBV:SUM(IF(CLOSE=REF(CLOSE,1),0,VA),0);",
       {}},
      {"CV4_RSI",
       kTechPlacementSecondary,
       "LC:=REF(CLOSE,1);\r\nRSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;\r\n"
       "RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100;\r\n"
       "RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100;",
       {{"N1", "", 1, 120, 6}, {"N2", "", 1, 250, 12}, {"N3", "", 1, 500, 24}}},
      {"CV5_BOLL",
       kTechPlacementMain,
       "BOLL:MA(CLOSE,N);\r\nUB:BOLL+2*STD(CLOSE,N);\r\nLB:BOLL-2*STD(CLOSE,N);",
       {{"N", "", 2, 120, 20}}},
      {"CV6_QSDD",
       kTechPlacementSecondary,
       "A:=MA(-100*(HHV(HIGH,34)-CLOSE)/(HHV(HIGH,34)-LLV(LOW,34)),19);\r\n"
       "B:=-100*(HHV(HIGH,14)-CLOSE)/(HHV(HIGH,14)-LLV(LOW,14));\r\n"
       "D:=EMA(-100*(HHV(HIGH,34)-CLOSE)/(HHV(HIGH,34)-LLV(LOW,34)),4);\r\n"
       "E:=EMA(CLOSE,4);\r\nLONG:A+100;\r\nSHORT:B+100;\r\nMIDD:D+100;\r\n"
       "TOP:=((REF(MIDD,1)>85 AND REF(SHORT,1)>85 AND REF(LONG,1)>65) AND CROSS(LONG,SHORT));\r\n"
       "BOTTOM:=LONG<15 AND REF(LONG,1)<15 AND MIDD<18 AND SHORT>REF(SHORT,1) AND CROSS(SHORT,LONG);\r\n"
       "DRAWSHAPE(TOP,90,2);\r\nDRAWSHAPE(BOTTOM,10,1);",
       {}},
  };
  std::vector<std::unique_ptr<CTechnique>> out;
  int n = 0;
  for (const CSample& s : samples) {
    // The number is raised before use, so it starts at 1 and follows the row's position: a row
    // inserted ahead of CV3_OBV would turn its "Sample 3" into "Sample 4".
    auto t = std::make_unique<CTechnique>(s.name, s.formula, "Sample " + std::to_string(++n), "Sample");
    t->m_nPlacement = s.placement;
    t->m_params = s.params;
    out.push_back(std::move(t));
  }
  return out;
}
