// The arch model's content of the case's XML files.
#include "model/DentalArchAssembly.h"

#include "collision/CollMouthType.h"
#include "core/Markup.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"

#include <string>

namespace {

std::string ToothElement(int n) { return "tooth" + std::to_string(n); }

}  // namespace

void DentalArchAssembly::SaveToothXml(Markup& xml) {
    xml.AddElement("CollisionInfo", " ");
    xml.EnterElement();
    if (CollisionMouth) CollisionMouth->writeXml(xml);
    xml.LeaveElement();
    for (int jaw = 0; jaw < 2; ++jaw) {
        xml.AddElement(jaw == 0 ? "UpArch" : "DownArch", " ");
        xml.EnterElement();
        if (JawAssembly* j = jaw == 0 ? UpperJaw : LowerJaw) j->SaveXml(xml);
        for (int n = jaw == 0 ? 1 : 17; n <= (jaw == 0 ? 16 : 32); ++n) {
            ToothActor* tooth = GetTooth(n);
            if (!tooth) continue;
            xml.AddElement(ToothElement(n).c_str(), " ");
            xml.EnterElement();
            tooth->SaveXml(xml);
            xml.LeaveElement();
        }
        xml.LeaveElement();
    }
}

void DentalArchAssembly::LoadToothXml(Markup& xml) {
    if (xml.FindElement("CollisionInfo")) {
        xml.EnterElement();
        if (CollisionMouth) CollisionMouth->readXml(xml);
        xml.LeaveElement();
    }
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (!xml.FindElement(jaw == 0 ? "UpArch" : "DownArch")) continue;
        xml.EnterElement();
        if (JawAssembly* j = jaw == 0 ? UpperJaw : LowerJaw) j->LoadXml(xml);
        for (int n = jaw == 0 ? 1 : 17; n <= (jaw == 0 ? 16 : 32); ++n) {
            ToothActor* tooth = GetTooth(n);
            if (!tooth || !xml.FindElement(ToothElement(n).c_str())) continue;
            xml.EnterElement();
            tooth->LoadXml(xml);
            xml.LeaveElement();
        }
        xml.LeaveElement();
    }
}

void DentalArchAssembly::SaveBookmarkXml(Markup& xml) {
    xml.AddElement("Arch", " ");
    xml.EnterElement();
    for (int n = 1; n <= 34; ++n) {
        ToothActor* tooth = GetTooth(n);
        if (!tooth) continue;
        xml.AddElement(ToothElement(n).c_str(), " ");
        xml.EnterElement();
        tooth->SaveBookmarkXml(xml);
        xml.LeaveElement();
    }
    xml.LeaveElement();
}

void DentalArchAssembly::LoadBookmarkXml(Markup& xml) {
    if (!xml.FindElement("Arch")) return;
    xml.EnterElement();
    for (int n = 1; n <= 34; ++n) {
        ToothActor* tooth = GetTooth(n);
        if (!tooth || !xml.FindElement(ToothElement(n).c_str())) continue;
        xml.EnterElement();
        tooth->LoadBookmarkXml(xml);
        xml.LeaveElement();
    }
    xml.LeaveElement();
}
