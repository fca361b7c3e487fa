// Texts of the comment and mark property sheets and menus, in the three
// interface languages.
#pragma once

constexpr int kIdsCommentMark = 33605;
constexpr int kIdsCommentProperty = 33606;
constexpr int kIdsCommentText = 33607;
constexpr int kIdsCommentFrame = 33608;
constexpr int kIdsAnchorToData = 33609;
constexpr int kIdsDefaults = 33610;
constexpr int kIdsFrameStyle = 33611;
constexpr int kIdsFillColor = 33612;
constexpr int kIdsFont = 33613;
constexpr int kIdsColorStyle = 33614;
constexpr int kIdsFill = 33615;
constexpr int kIdsShapeRectangle = 33616;
constexpr int kIdsShapeRound = 33617;
constexpr int kIdsShapeEllipse = 33618;
constexpr int kIdsMarkProperty = 33619;
constexpr int kIdsBorderColor = 33620;
constexpr int kIdsHeadSize = 33621;
constexpr int kIdsTailHeight = 33622;
constexpr int kIdsTailWidth = 33623;
constexpr int kIdsMarkSetting = 33624;
constexpr int kIdsFrameWidth = 33394;
constexpr int kIdsFrameColor = 33396;
constexpr int kIdsMarkDateOutOfRange = 34450;

// Adds the texts above that no table has yet. Safe to call often.
void RegisterCommentStrings();
