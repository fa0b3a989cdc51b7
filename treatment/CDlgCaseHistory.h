// The case-record form: the patient's name, native place, number, attending
// doctor, course of treatment, age, sex and three dates on a scrolling form
// beside unbound observation fields. OK writes the record file (one line per
// text field, then the age; GBK, CR LF); LoadRecord reads one back.
#pragma once

#include "platform/ui.h"

#include <ctime>
#include <string>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QScrollArea;

class CDlgCaseHistory : public Dialog {
public:
    enum { IDD = 205 };
    enum ControlId {
        kExcelButton = 1000,
        kName = 1028,
        kAge = 1042,
        kNativePlace = 1050,
        kNumber = 1051,
        kDoctor = 1053,
        kCourse = 1060,
        kSex = 1064,
        kStartDate = 1066,
        kFinishDate = 1067,
        kBirthDate = 1068,
    };
    // Longest field line read back, in bytes.
    static constexpr int kLineLimit = 99;
    // Oldest age a record holds, in years.
    static constexpr int kAgeLimit = 150;
    // The age field as its label names it.
    static constexpr const char* kAgeField = "年龄";
    static constexpr const char* kNotSavedText = "The case record could not be saved: ";

    explicit CDlgCaseHistory(Window* parent = nullptr);
    ~CDlgCaseHistory() override;

    void SetRecordPath(const std::string& path) { recordPath_ = path; }
    const std::string& GetName() const { return name_; }
    const std::string& GetNativePlace() const { return nativePlace_; }
    const std::string& GetNumber() const { return number_; }
    const std::string& GetDoctor() const { return doctor_; }
    const std::string& GetCourse() const { return course_; }
    int GetAge() const { return age_; }
    void SetName(const std::string& v) { name_ = v; }
    void SetNativePlace(const std::string& v) { nativePlace_ = v; }
    void SetNumber(const std::string& v) { number_ = v; }
    void SetDoctor(const std::string& v) { doctor_ = v; }
    void SetCourse(const std::string& v) { course_ = v; }
    void SetAge(int v) { age_ = v; }

    // Writes the record file; false when it cannot be written.
    bool WriteRecord(const std::string& path, std::string* error = nullptr) const;
    // Reads a record back; a file that does not open changes nothing. A
    // line longer than the limit keeps its first 99 bytes, the rest of that
    // line is skipped, so the later fields stay in their places. A damaged
    // record (a broken GBK sequence, an age no patient has) changes nothing
    // and says so with DamagedText.
    bool LoadRecord(const std::string& path);
    static std::string DamagedText(const std::string& path) {
        return "The case record " + path + " is damaged and was not read.";
    }
    // Local midnight of "year-month-day"; 0 for a text of another form.
    static std::time_t ParseDate(const std::string& text);

    BOOL OnInitDialog() override;
    void OnOK() override;

    QLineEdit* Edit(int id) const;
    QScrollArea* Form() const { return form_; }

private:
    // False, with the field named to the user, when a field holds no value it may.
    bool ReadControls();

    std::string recordPath_;
    std::time_t startDate_ = 0;
    std::time_t finishDate_ = 0;
    int age_ = 0;
    std::string course_;
    std::string name_;
    std::string nativePlace_;
    std::string number_;
    std::string doctor_;
    std::time_t birthDate_ = 0;
    std::string sex_;
    QScrollArea* form_ = nullptr;
};
