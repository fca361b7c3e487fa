/*
 * Builds the values object of a parameter page for a study that does not exist yet.
 * MakeNewStudyParamData turns the command into a name id, finds its row in kPages and calls that
 * row's maker, which creates the page's values and points their targets at slots of the same
 * object's m_vars. Once the values are applied, GetNewStudyParamVars gives access to those slots.
 * The slot numbers chosen in the makers are therefore a contract with whoever reads the variables:
 * changing one changes where a value is found.
 */
#include "studies/framework/study_param_catalog.h"

#include <utility>

#include "studies/framework/param_ma.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/param_period.h"
#include "studies/framework/param_pivot.h"
#include "studies/framework/param_std.h"
#include "studies/framework/study_commands.h"

namespace {

// A page's values together with the variables Apply writes into, so the
// targets stay valid for as long as the values do.
template <class Data>
class CNewStudyParams final : public CNewStudyParamHolder, public Data {
 public:
  // The holder is the first base, so m_vars is constructed before the Data part and destroyed
  // after it. Forwarding keeps the type of nullptr, which still converts to a study pointer; a
  // plain 0 would arrive as an int and not compile.
  template <class... Args>
  explicit CNewStudyParams(Args&&... args) : Data(std::forward<Args>(args)...) {}
};

// Passes no study, the name id and true for new-study mode. The concrete type is returned so that
// a maker can reach both m_vars and the page's own SetParameters; the maker's return then converts
// it to the base pointer, whose virtual destructor frees the whole object.
template <class Data>
std::unique_ptr<CNewStudyParams<Data>> MakeNew(int nameId) {
  return std::make_unique<CNewStudyParams<Data>>(nullptr, nameId, true);
}

// Serves more rows of kPages than the other makers, so a change to its slots reaches many studies
// at once.
std::unique_ptr<CStudyParamData> MakeStd(int nameId) {
  auto data = MakeNew<CStdParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.i32[0]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeBOLB(int nameId) {
  auto data = MakeNew<CStdBOLBParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.f64[0]);
  return data;
}

// Slots are counted separately for each target type, so the two 16-bit signed targets take i16[0]
// and i16[1] although a u16 and a double come before them.
std::unique_ptr<CStudyParamData> MakeBOLL(int nameId) {
  auto data = MakeNew<CStdBOLLParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.f64[0], &v.i16[0], &v.i16[1], &v.i32[0]);
  return data;
}

std::unique_ptr<CStudyParamData> MakePAR(int nameId) {
  auto data = MakeNew<CStdPARParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.f64[0], &v.f64[1]);
  return data;
}

std::unique_ptr<CStudyParamData> MakePRICE(int nameId) {
  auto data = MakeNew<CStdPRICEParaData>(nameId);
  data->SetParameters(&data->m_vars.i32[0]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeSD(int nameId) {
  auto data = MakeNew<CStdSDParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.i32[0], &v.i32[1]);
  return data;
}

// The second unsigned target is u16[1] even though an i32 stands between the two: a target of
// another type does not advance the count.
std::unique_ptr<CStudyParamData> MakeVHF(int nameId) {
  auto data = MakeNew<CStdVHFParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.i32[0], &v.u16[1]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeVOL(int nameId) {
  auto data = MakeNew<CStdVOLParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.i32[0]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeZz(int nameId) {
  auto data = MakeNew<CStdZzParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.i32[0], &v.f64[0], &v.i16[0]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeVD(int nameId) {
  auto data = MakeNew<CStdVDParaData>(nameId);
  data->SetParameters(&data->m_vars.i16[0]);
  return data;
}

// Unlike the other makers, this one fills the variables before binding them. The slots start at 0,
// and binding copies them into the page, so without the two assignments both of the page's initial
// values would be overwritten with 0.
std::unique_ptr<CStudyParamData> MakeHPI(int nameId) {
  auto data = MakeNew<CStdHPIParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  // The page copies both at once: start them from its own initial values,
  // which the default string then replaces.
  v.i32[0] = data->m_oneCentMove;
  v.i32[1] = data->m_smoothing;
  data->SetParameters(&v.i32[0], &v.i32[1]);
  return data;
}

// The argument is unnamed because this page takes no name id; it is there only so that the
// function fits MakeFn. MakeNew cannot be used, since it passes three constructor arguments and
// this page is built from the study pointer alone.
std::unique_ptr<CStudyParamData> MakeCDP(int) {
  // The Pivot Point System page keeps no default string and has no
  // new-study mode: its shift starts at 0.
  auto data = std::make_unique<CNewStudyParams<CStdCDPParaData>>(nullptr);
  data->SetParameters(&data->m_vars.i32[0]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeWAP(int nameId) {
  auto data = MakeNew<CStdWAPParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.i16[0], &v.i16[1], &v.i16[2]);
  return data;
}

// The signed count carries on across the double: three i16 slots, then f64[0], then i16[3] and
// i16[4]. That uses five of the six i16 slots.
std::unique_ptr<CStudyParamData> MakeKC(int nameId) {
  auto data = MakeNew<CStdKCParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.i16[0], &v.i16[1], &v.i16[2], &v.f64[0], &v.i16[3], &v.i16[4]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeMACD(int nameId) {
  auto data = MakeNew<CStdMACDParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.u16[2], &v.u16[3], &v.i32[0]);
  return data;
}

std::unique_ptr<CStudyParamData> MakePOSC(int nameId) {
  auto data = MakeNew<CStdPOSCParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.i32[0], &v.u16[2]);
  return data;
}

// Unsigned and 32-bit targets alternate here, so the position in the argument list is not the slot
// number: the fifth argument is i32[1].
std::unique_ptr<CStudyParamData> MakeROC(int nameId) {
  auto data = MakeNew<CStdROCParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.i32[0], &v.u16[1], &v.u16[2], &v.i32[1]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeSTO(int nameId) {
  auto data = MakeNew<CStdSTOParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.u16[2], &v.i32[0]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeTRIX(int nameId) {
  auto data = MakeNew<CStdTRIXParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.u16[2]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeRSI(int nameId) {
  auto data = MakeNew<CStdRSIParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.i32[0]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeIKH(int nameId) {
  auto data = MakeNew<CStdIKHParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.u16[2], &v.u16[3], &v.u16[4]);
  return data;
}

// The page with the most i32 targets, four of the eight slots.
std::unique_ptr<CStudyParamData> MakeWSS(int nameId) {
  auto data = MakeNew<CStdWSSParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.u16[2], &v.i32[0], &v.i32[1], &v.i32[2], &v.i32[3]);
  return data;
}

std::unique_ptr<CStudyParamData> MakeTSI2(int nameId) {
  auto data = MakeNew<CStdTSI2ParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.u16[2], &v.i32[0], &v.i32[1], &v.i32[2]);
  return data;
}

// Periods and the other parameters are bound by two calls, and both draw on the same slots. The
// six periods fill u16[0] to u16[5]; the second call needs no unsigned slot, so its counts start
// at 0.
std::unique_ptr<CStudyParamData> MakeMA(int nameId) {
  auto data = MakeNew<CStdMAParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetPeriods(&v.u16[0], &v.u16[1], &v.u16[2], &v.u16[3], &v.u16[4], &v.u16[5]);
  data->SetParameters(&v.i32[0], &v.f64[0], &v.i32[1]);
  return data;
}

// Only the starts of two period groups are passed. The second begins at u16[6], which leaves six
// slots for each group and takes up the whole 12-slot array; a longer group would need a larger
// array in CNewStudyParamVars.
std::unique_ptr<CStudyParamData> MakeGMMA(int nameId) {
  auto data = MakeNew<CStdGMMAParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetPeriods(&v.u16[0], &v.u16[6]);
  data->SetParameters(&v.i32[0], &v.f64[0], &v.i32[1]);
  return data;
}

std::unique_ptr<CStudyParamData> MakePivotal(int nameId) {
  auto data = MakeNew<CStdPivotalPointParaData>(nameId);
  CNewStudyParamVars& v = data->m_vars;
  data->SetParameters(&v.u16[0], &v.u16[1], &v.u16[2], &v.u16[3], &v.u16[4], &v.u16[5]);
  return data;
}

using MakeFn = std::unique_ptr<CStudyParamData> (*)(int nameId);

// One row of the lookup table. Several name ids may share a maker, which is why the id is passed
// on to it: the page needs it to tell its studies apart.
struct PageOfName {
  int nameId;
  MakeFn make;
};

// Name id -> the page serving it. Name ids not listed (On Balance Volume,
// the two longer BIAS kinds, the volume family, Butterfly and the like)
// have no parameters to edit.
constexpr PageOfName kPages[] = {
    {11561, MakeMA},    {11562, MakeMA},    {11563, MakeMA},   {11564, MakeRSI},  {11565, MakeSTO},
    {11566, MakeSTO},   {11567, MakeSTO},   {11568, MakeMACD}, {11569, MakeStd},  {11570, MakeTRIX},
    {11571, MakePAR},   {11572, MakeBOLL},  {11573, MakeStd},  {11574, MakeStd},  {11575, MakeTRIX},
    {11576, MakeStd},   {11577, MakeStd},   {11578, MakeStd},  {11580, MakeTRIX}, {11581, MakePOSC},
    {11582, MakeStd},   {11583, MakeStd},   {11584, MakeStd},  {11585, MakeStd},  {11586, MakePRICE},
    {11587, MakePRICE}, {11588, MakePRICE}, {11589, MakeROC},  {11590, MakeSD},   {11591, MakeVHF},
    {11595, MakeROC},   {11596, MakeStd},   {11599, MakeStd},  {11600, MakeVOL},  {11601, MakeROC},
    {11603, MakeStd},   {11604, MakeCDP},   {11606, MakeStd},  {11607, MakeStd},  {11608, MakeMACD},
    {11609, MakeStd},   {11616, MakeWSS},   {11617, MakeTRIX}, {11618, MakeTRIX}, {11620, MakeZz},
    {11621, MakeIKH},   {11622, MakeKC},    {11624, MakeRSI},  {11625, MakeVD},   {11626, MakeGMMA},
    {11627, MakeHPI},   {11628, MakeKC},    {11629, MakeBOLB}, {11630, MakeWAP},  {11631, MakeVHF},
    {11632, MakeTRIX},  {11633, MakeMA},    {11634, MakeVHF},  {11635, MakeTRIX}, {11636, MakePivotal},
    {11637, MakeRSI},   {11638, MakeVHF},   {11639, MakeVHF},  {11640, MakeTRIX}, {11642, MakeTSI2},
    {11643, MakeVHF},   {11644, MakeBOLL},  {11645, MakeStd},  {11646, MakeStd},  {11648, MakeMACD},
    {11649, MakeStd},   {11650, MakeBOLL},  {11651, MakeMACD}, {11652, MakeStd},  {11653, MakeStd},
    {11654, MakeTRIX},  {11655, MakeBOLB},  {11656, MakeBOLB}, {11657, MakeBOLB}, {11658, MakeStd},
};

}  // namespace

// For example, command 10830 becomes name id 11561 and is served by MakeMA, while 10848 becomes
// 11579, which has no row, and gives null. Each id occurs once in kPages, so the order of the rows
// does not affect the result. Callers have to handle null as a normal answer.
std::unique_ptr<CStudyParamData> MakeNewStudyParamData(int command) {
  if (!IsStudyCommand(command)) return nullptr;
  const int nameId = GetStudyNameId(command);
  for (const PageOfName& page : kPages)
    if (page.nameId == nameId) return page.make(nameId);
  return nullptr;
}

// CStudyParamData and the holder are unrelated classes, so this is a cast across the object that
// succeeds only if its real type has both as bases. The pointer form yields null instead of
// throwing. The result points into `data` and must not be used after it is destroyed.
const CNewStudyParamVars* GetNewStudyParamVars(const CStudyParamData& data) {
  const auto* holder = dynamic_cast<const CNewStudyParamHolder*>(&data);
  return holder ? &holder->m_vars : nullptr;
}
