// The ids of the in-scene buttons whose release the working panel's
// dispatcher acts on. A toolbar button's id is its place on the toolbar;
// the other tools number their buttons from a base of their own.
#pragma once

namespace toolbutton {

// ---- the toolbar, by place
constexpr int kFrontView = 0;
constexpr int kBackView = 1;
constexpr int kSideView1 = 2;
constexpr int kSideView2 = 3;
constexpr int kOcclusalView = 4;
constexpr int kZoomIn = 5;
constexpr int kZoomOut = 6;
constexpr int kPan = 7;
constexpr int kBothJaws = 8;
constexpr int kUpperJawOnly = 9;
constexpr int kLowerJawOnly = 10;
constexpr int kGumSurface = 11;
constexpr int kSingleTooth = 12;
constexpr int kIntraArchCollisions = 13;
constexpr int kInterArchCollisions = 14;
constexpr int kDistanceTool = 15;
constexpr int kCrowding = 16;
constexpr int kPointMarkers = 17;
constexpr int kAttachments = 18;
constexpr int kMultiSelect = 19;
constexpr int kFrameAdjust = 20;
constexpr int kStandardArch = 21;
constexpr int kPlanManagement = 22;
constexpr int kJawBonePanel = 23;
constexpr int kBiteCheck = 24;
constexpr int kTrackTooth = 25;
// Never placed on the toolbar; the case menu sends it.
constexpr int kAutoFineTune = 26;
constexpr int kReferenceState = 27;
constexpr int kScreenShot = 28;

// ---- the system menu's button, the rotate handles' turns and axis
constexpr int kSystemMenu = 51;
constexpr int kDoctorNotes = 52;
constexpr int kWebPage = 53;
constexpr int kTurnBack = 60;
constexpr int kTurnOn = 61;
constexpr int kNextAxis = 62;

// ---- the bookmark bar: save, then places 0-14 of each jaw
constexpr int kAddBookmark = 100;
constexpr int kFirstUpperPlace = 101;
constexpr int kFirstLowerPlace = 116;

// ---- the treatment timeline
constexpr int kStepBack = 200;
constexpr int kStepForward = 201;
constexpr int kPlayPlan = 202;
constexpr int kStepAdjustment = 203;
constexpr int kFirstStep = 204;
constexpr int kLastStep = 205;
constexpr int kSaveUpperPlan = 206;
constexpr int kSaveLowerPlan = 207;
constexpr int kCollisionTable = 208;
constexpr int kMovementTable = 209;
constexpr int kNewPlan = 210;
constexpr int kLoadPlan = 211;
constexpr int kExportPlans = 212;

// ---- the arch-form tool: moves, arch choice and shape points
constexpr int kArchFormUp = 2000;
constexpr int kArchFormDown = 2001;
constexpr int kArchFormLeft = 2002;
constexpr int kArchFormRight = 2003;
constexpr int kArchFormLarger = 2004;
constexpr int kArchFormSmaller = 2005;
constexpr int kArchFormTurnLeft = 2006;
constexpr int kArchFormTurnRight = 2007;
constexpr int kArchFormEditButtons = 2008;
constexpr int kArchFormUpper = 2009;
constexpr int kArchFormLower = 2010;
constexpr int kArchFormPoint1 = 2017;
constexpr int kArchFormPoint2 = 2018;
constexpr int kArchFormPoint3 = 2019;

// ---- the arch selector's jaw buttons (shown in the standard arch-form mode)
constexpr int kSelectorUpperArch = 4000;
constexpr int kSelectorLowerArch = 4001;

// ---- the jaw-bone buttons of the upper and lower jaw
constexpr int kUpperJawBone = 2300;
constexpr int kLowerJawBone = 2301;

// ---- the multi-tooth move buttons and the reference-state button
constexpr int kFirstMultiToothMove = 500;
constexpr int kReferenceStateButton = 2400;

}  // namespace toolbutton
