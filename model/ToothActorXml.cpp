// The tooth's XML form: "CollisionInfo" (the collision state's own content),
// "Coordinate" (the collision frame) and "RotateCenter" with one "Member"
// carrying the centre.
#include "model/ToothActor.h"

#include "core/Markup.h"
#include "core/NumberText.h"
#include "core/ToothLocalFrame.h"

#include <string>

namespace {

constexpr const char* kCentreNames[3] = {"RotateCenterX", "RotateCenterY", "RotateCenterZ"};

}  // namespace

void ToothActor::SaveXml(Markup& xml) {
    xml.AddElement("CollisionInfo");  // the collision state keeps nothing here
    xml.AddElement("Coordinate");
    xml.EnterElement();
    Frames[0]->SaveXml(xml);
    xml.LeaveElement();
    xml.AddElement("RotateCenter");
    xml.EnterElement();
    xml.AddElement("Member", " ");
    for (int i = 0; i < 3; ++i) xml.SetDoubleAttribute(kCentreNames[i], RotateCenter[i]);
    xml.LeaveElement();
}

void ToothActor::LoadXml(Markup& xml) {
    if (xml.FindElement("CollisionInfo")) {
        xml.EnterElement();
        xml.LeaveElement();
    }
    if (xml.FindElement("Coordinate")) {
        xml.EnterElement();
        Frames[0]->LoadXml(xml);
        Frames[0]->SetModified();
        xml.LeaveElement();
    }
    if (xml.FindElement("RotateCenter")) {
        xml.EnterElement();
        if (xml.FindElement("Member")) {
            float centre[3];
            for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(AtofC(xml.GetAttribute(kCentreNames[i])));
            RotateCenter.Set(centre[0], centre[1], centre[2]);
        }
        xml.LeaveElement();
    }
    UpdatePropPose();
}

void ToothActor::SaveStateMatch(IToothStateMatch* match) {
    // The match keeps nothing of a tooth: saving its data leaves the tooth as it was.
    (void)match;
}
