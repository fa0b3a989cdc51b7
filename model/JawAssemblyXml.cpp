// The jaw's XML form: its frame inside the element "Coordinate".
#include "core/Markup.h"
#include "core/ToothLocalFrame.h"
#include "model/JawAssembly.h"

void JawAssembly::SaveXml(Markup& xml) {
    xml.AddElement("Coordinate");
    xml.EnterElement();
    Frame->SaveXml(xml);
    xml.LeaveElement();
}

void JawAssembly::LoadXml(Markup& xml) {
    xml.FindElement("Coordinate");
    xml.EnterElement();
    Frame->LoadXml(xml);
    xml.LeaveElement();
}
