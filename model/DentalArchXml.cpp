// The arch model's content of the case's XML files.
#include "model/DentalArchAssembly.h"

#include "collision/CollMouthType.h"
#include "core/CheckedValue.h"
#include "core/Markup.h"
#include "core/NumberText.h"
#include "core/ToothLocalFrame.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"

#include <string>

namespace {

std::string ToothElement(int n) { return "tooth" + std::to_string(n); }

// Runs a check inside the element at the position and leaves it again.
template <typename Check>
bool Inside(Markup& xml, Check check) {
    // A failed enter returns before the check, so LeaveElement only runs for an element that was
    // really entered.
    if (!xml.EnterElement()) return false;
    // The result is held until the element is left again. A check may therefore return early at
    // its first bad value without upsetting the position for the caller.
    const bool sound = check();
    xml.LeaveElement();
    return sound;
}

// A tooth element as ToothActor::LoadXml takes it: the frame, when there,
// whole, and the rotation centre, when there, a point of a case.
bool SoundToothElement(Markup& xml) {
    // The content of a tooth's CollisionInfo is not looked at; the element only has to let itself
    // be entered.
    if (xml.FindElement("CollisionInfo") && !Inside(xml, [] { return true; })) return false;
    if (xml.FindElement("Coordinate") && !Inside(xml, [&xml] { return ToothLocalFrame::IsSoundXml(xml); })) return false;
    if (!xml.FindElement("RotateCenter")) return true;
    return Inside(xml, [&xml] {
        if (!xml.FindElement("Member")) return true;
        for (const char* name : {"RotateCenterX", "RotateCenterY", "RotateCenterZ"}) {
            double v = 0;
            // One refused coordinate is enough to fail the tooth, and with it the whole document.
            if (!NumberAttribute(xml, name, v) || !checked::Coordinate(v)) return false;
        }
        return true;
    });
}

}  // namespace

// The walk LoadToothXml makes, checking each value the model would take.
bool DentalArchAssembly::IsSoundToothXml(Markup& xml) {
    // A missing CollisionInfo passes, as the load skips it too. One that is there is checked even
    // when the model has no CollisionMouth to read it.
    if (xml.FindElement("CollisionInfo") && !Inside(xml, [&xml] { return CollMouthType::isSoundXml(xml); }))
        return false;
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (!xml.FindElement(jaw == 0 ? "UpArch" : "DownArch")) continue;
        const bool sound = Inside(xml, [&] {
            // An existing jaw must find its Coordinate element here, because JawAssembly::LoadXml
            // enters it without testing whether it was found. Without a jaw object the element is
            // not needed.
            if ((jaw == 0 ? UpperJaw : LowerJaw) &&
                !(xml.FindElement("Coordinate") && Inside(xml, [&xml] { return ToothLocalFrame::IsSoundXml(xml); })))
                return false;
            for (int n = jaw == 0 ? 1 : 17; n <= (jaw == 0 ? 16 : 32); ++n) {
                // Passes over what the load would pass over: with no tooth in slot 5, a damaged
                // "tooth5" does not refuse the file.
                if (!GetTooth(n) || !xml.FindElement(ToothElement(n).c_str())) continue;
                if (!Inside(xml, [&xml] { return SoundToothElement(xml); })) return false;
            }
            return true;
        });
        if (!sound) return false;
    }
    return true;
}

namespace {

}  // namespace

// Writes the layout that IsSoundToothXml and LoadToothXml walk: CollisionInfo, then UpArch with
// teeth 1 to 16, then DownArch with 17 to 32. Change the three together. The containers are
// written even when there is nothing to put in them.
void DentalArchAssembly::SaveToothXml(Markup& xml) {
    xml.AddElement("CollisionInfo", " ");
    xml.EnterElement();
    if (CollisionMouth) CollisionMouth->writeXml(xml);
    xml.LeaveElement();
    for (int jaw = 0; jaw < 2; ++jaw) {
        xml.AddElement(jaw == 0 ? "UpArch" : "DownArch", " ");
        xml.EnterElement();
        // The jaw's own frame comes ahead of its teeth, the order in which both reading walks look
        // for them.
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

bool DentalArchAssembly::LoadToothXml(Markup& xml) {
    // Checked on a copy first, so that a damaged value changes nothing.
    Markup walk(xml);
    // On a refusal neither the model nor the position of the caller's xml has moved, since the
    // walk ran on the copy.
    if (!IsSoundToothXml(walk)) return false;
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
            // A tooth without an element keeps its present state, and the load still counts as a
            // success.
            if (!tooth || !xml.FindElement(ToothElement(n).c_str())) continue;
            xml.EnterElement();
            tooth->LoadXml(xml);
            xml.LeaveElement();
        }
        xml.LeaveElement();
    }
    return true;
}

// Bookmarks use one Arch element for both jaws and go up to slot 34, two further than the tooth
// XML above. LoadBookmarkXml has to keep the same range.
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

// The tooth's bookmark content is empty: nothing in it can be damaged.
bool DentalArchAssembly::LoadBookmarkXml(Markup& xml) {
    // A bookmark without an Arch element is accepted and leaves the teeth alone.
    if (!xml.FindElement("Arch")) return true;
    xml.EnterElement();
    for (int n = 1; n <= 34; ++n) {
        ToothActor* tooth = GetTooth(n);
        if (!tooth || !xml.FindElement(ToothElement(n).c_str())) continue;
        xml.EnterElement();
        tooth->LoadBookmarkXml(xml);
        xml.LeaveElement();
    }
    xml.LeaveElement();
    return true;
}
