// The measuring behind the tooth-height check, without a window: the rows of
// one jaw's teeth with their model heights, the base and tooth heights the
// arm records into them, the pass rule, the verification word and the height
// report. The dialog shows the rows and says which control has the focus;
// the case and the scene are reached through IHeightCase.
#pragma once

#include "analysis/CheckCode.h"
#include "analysis/HeightCompare.h"
#include "core/PathInfo.h"

#include <string>
#include <utility>
#include <vector>

// One row of the list: the texts of its seven columns and its selection.
struct HeightRow {
    std::string tooth;       // tooth number
    std::string model;       // model height
    std::string measured;    // measured height above the base
    std::string difference;  // measured minus model
    std::string state;       // kMeasured or kToMeasure
    std::string result;      // kPassed or kFailed
    std::string deviation;   // difference minus the reference
    bool selected = false;
};

// What the measuring reaches of the working panel.
class IHeightCase {
public:
    virtual ~IHeightCase() = default;
    virtual bool HasCase() = 0;
    // False when the case stays open (the close was refused).
    virtual bool CloseCase() = 0;
    // Why the case the code names cannot be opened, naming it once; empty
    // when it can. Asked before the case on show is closed.
    virtual std::string WhyNotOpenable(PathInfo& info) = 0;
    virtual void OpenAtBarCodeStep(PathInfo& info) = 0;
    // The present teeth of the jaw (slots 1-16 or 17-32), ascending, with the
    // height of each one's highest crown point.
    virtual std::vector<std::pair<int, float>> ToothHeights(bool lowerJaw) = 0;
    // The tooth's colour in the scene (0-255), drawn at once.
    virtual void ColourTooth(int tooth, int red, int green, int blue) = 0;
};

// The control that has the focus, as far as the measuring cares.
enum class HeightFocus { BarCode, BaseHeight, List, Other };

class HeightVerification {
public:
    static constexpr const char* kEndCode = "000000";
    static constexpr const char* kMeasured = "已测";
    static constexpr const char* kToMeasure = "待测";
    static constexpr const char* kPassed = "合格";
    static constexpr const char* kFailed = "不合格";
    static constexpr const char* kNoCaseHint = "牙齿文件不存在";
    static constexpr const char* kBadCodeHint = "条形码信息不正确";
    static constexpr const char* kAllPassedHint = "牙齿高度全部合格";
    static constexpr const char* kFailedHint = "高度不合格\n无法生成校验码";
    static constexpr const char* kTooManyPassesHint = "重复测量不能超过3次";
    static constexpr const char* kFileOpenHint = "高度文件打开出错";
    static constexpr const char* kDamagedFileHint = "高度文件已损坏：";
    // Height files hold slots 0 to 39; slot 0 reads as a heading.
    static constexpr int kLastSlot = 39;
    static constexpr const char* kReportFailedHint = "高度报告无法写入：";
    static constexpr const char* kDifferenceReportHint = "高度差报告已写入：";
    static constexpr float kTolerance = 0.2f;
    static constexpr int kMaxPasses = 3;
    static constexpr int kInitialWords = 205;

    HeightVerification();

    // ---- the word list: whitespace-separated words, the first one entry 1;
    // an unreadable file leaves the list empty (false).
    bool LoadWordList(const std::string& path);
    // The word of a check code's index: entry index, entry kModulus for 0.
    std::string WordFor(int index) const;

    // Back to no code, no rows, first pass.
    void Reset();

    // What a bar code asks the dialog to do next.
    struct CodeOutcome {
        HeightFocus focus = HeightFocus::Other;
        bool startArm = false;   // rows were listed: measure them
        bool dropChart = false;  // a new code: the comparison goes
    };
    // The code entered with Return (the bar-code step, then where the focus goes).
    CodeOutcome EnterBarCode(const std::string& code, IHeightCase& openCase, const std::string& baseFolder);

    // ---- the arm: button 2 records z at the focused control, button 1 steps
    // one row back. Returns the control that gets the focus.
    HeightFocus ArmButton2(float z, HeightFocus focus, IHeightCase* scene);
    void ArmButton1(IHeightCase* scene);

    // True when every row passes; any row without a difference, or fewer
    // than three rows, fails without marking a row.
    bool Evaluate(IHeightCase* scene);
    // Evaluates and shows the word (for a case) or why there is none.
    void ShowResult(IHeightCase* scene);
    // <case folder>/<step>u.txt or d.txt: GBK, CR LF. False (with the hint
    // naming the file) when it could not be written.
    bool WriteHeightReport();
    // <case folder>/up/<step>diff.txt (down/ for the lower jaw): per row
    // after the first, the change of the model and of the measured height
    // from the row before. GBK, CR LF; the jaw's folder is made when
    // missing. The hint names the file written, or the one that could not be.
    // Nothing in the program writes it.
    bool WriteDifferenceReport();
    std::string DifferenceReportPath() const;
    // The file's rows of tooth number and model height; false (and the hint)
    // when it cannot be read. A damaged file (a tooth number past the slots,
    // a height that is no number or beyond a case) changes nothing and the
    // hint names it.
    bool ReadHeightFile(const std::string& path);

    // ---- state
    const std::vector<HeightRow>& GetRows() const { return rows; }
    int GetRowCount() const { return static_cast<int>(rows.size()); }
    int GetCurrentRow() const { return currentRow; }
    float GetBaseHeight() const { return baseHeight; }
    const std::string& GetHint() const { return hint; }
    const std::string& GetWord() const { return word; }
    const std::string& GetBarCode() const { return barCode; }
    bool IsFirstPass() const { return firstPass; }
    int GetPasses() const { return passes; }
    bool IsBadCode() const { return badCode; }
    bool AreHeightsFromFile() const { return heightsFromFile; }
    const PathInfo& GetPathInfo() const { return pathInfo; }
    const CheckCode& GetCheckCode() const { return checkCode; }
    // Where the report of the current code goes (empty without a case folder).
    std::string ReportPath() const;

    // A row's difference as the evaluation reads it; tests set rows with it.
    void SetRowForTest(int row, const HeightRow& value) { rows[static_cast<std::size_t>(row)] = value; }
    void AddRow(const std::string& tooth, const std::string& model);

private:
    void Colour(IHeightCase* scene, int row, int red, int green, int blue);
    void SelectOnly(int row);
    int FirstFailedRow(int after) const;

    std::vector<std::string> words;
    std::vector<HeightRow> rows;
    std::string barCode;
    std::string hint;
    std::string word;
    float baseHeight = 0;
    CheckCode checkCode;
    HeightCompare compare;
    PathInfo pathInfo;
    int currentRow = 0;
    bool wentBack = false;
    int savedRow = 0;
    bool heightsFromFile = false;
    bool firstPass = true;
    int passes = 0;
    bool badCode = false;
};
