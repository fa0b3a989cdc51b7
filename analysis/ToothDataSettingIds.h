// The control ids of the maintenance window. The numbers are the ones the
// window's buttons have always carried (each button's object name is its
// id), so they are given once here and named everywhere else.
#pragma once

namespace toothdatasetting {

// ---- moving the target: by the translation step, or turning by the rotation step
constexpr int kTranslateMinusX = 1043;
constexpr int kTranslatePlusX = 1014;
constexpr int kTranslateMinusY = 1015;
constexpr int kTranslatePlusY = 1016;
constexpr int kTranslateMinusZ = 1017;
constexpr int kTranslatePlusZ = 1018;
constexpr int kRotatePlusX = 1019;
constexpr int kRotateMinusX = 1020;
constexpr int kRotatePlusY = 1021;
constexpr int kRotateMinusY = 1022;
constexpr int kRotatePlusZ = 1023;
constexpr int kRotateMinusZ = 1024;

// ---- attachment reference points
constexpr int kReferenceInput = 1167;
constexpr int kWidenSections = 1168;
constexpr int kNarrowSections = 1001;
constexpr int kSaveReferenceInfo = 1027;

// ---- collision buffers and coordinate files
constexpr int kRebuildBuffers = 1002;
constexpr int kRebuildSimpleBuffers = 1239;
constexpr int kSaveBuffers = 1003;
constexpr int kShowBufferFace = 1224;
constexpr int kSaveFrames = 1025;
constexpr int kSyncFrames = 1026;
constexpr int kMergeFrames = 1191;

// ---- tooth data, roots, gum lines
constexpr int kWriteToothData = 1172;
constexpr int kConfirmPinPositions = 1197;
constexpr int kReplaceToothMesh = 1198;
constexpr int kBuildRoots = 1203;
constexpr int kImportRoots = 1286;
constexpr int kSaveRoots = 1285;
constexpr int kRebuildGumLines = 1284;
constexpr int kExportTeethStl = 1303;

// ---- plans and step data
constexpr int kImportStepLimits = 1169;
constexpr int kImportVersion1Plan = 1028;
constexpr int kStepReports = 1174;
constexpr int kUpdateMoveExtents = 1270;
constexpr int kApplyMoveFile = 1190;

// ---- pins
constexpr int kImportPins = 1211;
constexpr int kExportPins = 1212;
constexpr int kEnterSinglePin = 1316;
constexpr int kPinMesial = 1192;
constexpr int kPinDistal = 1194;
constexpr int kPinLabial = 1201;
constexpr int kPinLingual = 1202;
constexpr int kCncPins = 1170;
constexpr int kWrongPinPose = 1218;

// ---- planes and crown axes
constexpr int kOcclusalPlane = 1287;
constexpr int kOcclusalDone = 1290;
constexpr int kOcclusalCancel = 1291;
constexpr int kAndrewsPlanes = 1296;
constexpr int kHideAndrewsPlanes = 1298;
constexpr int kEmbrasureLine = 1297;
constexpr int kEditCrownAxes = 1295;
constexpr int kHideCrownAxes = 1299;
constexpr int kShowCrownAxes = 1300;
constexpr int kSaveCrownAxes = 1301;
constexpr int kLoadCrownAxes = 1302;
constexpr int kClearCrownAxis = 1311;

// ---- state match
constexpr int kStateMatch = 1188;
constexpr int kMatchedView = 1312;
constexpr int kViewTogether = 1314;
constexpr int kSaveStateMatch = 1189;
constexpr int kSaveForMatlab = 1000;
constexpr int kMoveZValues = 1322;

// ---- views, dialogs and tools
constexpr int kSingleToothView = 1031;
constexpr int kSaveArchForms = 1187;
constexpr int kShowArchForms = 1293;
constexpr int kBiteCheck = 1292;
constexpr int kBiteCheckTool = 1337;
constexpr int kBracketAngles = 1338;
constexpr int kPlanting = 1304;
constexpr int kButtonFiles = 1171;
constexpr int kResourceFiles = 1011;
constexpr int kRegisterApp = 1229;
constexpr int kToothPoints = 1231;
constexpr int kTrackTooth = 1313;
constexpr int kScreenShot = 1335;
constexpr int kBracketFrontTeeth = 1315;
constexpr int kOwnArch = 1186;
constexpr int kShowXCrossings = 1208;
constexpr int kTrimGum = 1209;

// ---- the disc
constexpr int kArrangeOnDisc = 1330;
constexpr int kWriteVirtualTeeth = 1332;
constexpr int kDiscCncPins = 1334;

// ---- the controls that are no buttons
constexpr int kTranslationSlider = 1004;
constexpr int kRotationSlider = 1005;
constexpr int kTargetCombo = 1158;
constexpr int kTranslationText = 1160;
constexpr int kRotationText = 1161;
constexpr int kPinMoveEdit = 1196;
constexpr int kCncStartEdit = 1223;
constexpr int kBufferNumberEdit = 1225;

}  // namespace toothdatasetting
