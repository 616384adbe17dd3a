/*
 * Holds a small interface definition as XML text and turns it, on the first call, into one
 * document for the whole process. document() passes the text through a buffer to the parser and
 * afterwards returns the same pointer. The targets look items up by their Name attribute, so
 * renaming one here means changing the strings there too. Everything is inline, so several source
 * files can include this header and still share one copy.
 */
#ifndef FUZZDEFINITION_H
#define FUZZDEFINITION_H

#include "qzsiddocument.h"

#include <QBuffer>

// The interface definition the Pellex fuzz targets take their variables from:
// one item of every kind with a handle of its own (1 to 12), one of them
// behind security levels, and an event list (handles 500 and 501).

namespace FuzzDefinition {

// Must stay equal to the Identifier attribute in the XML below; the session target gives it to its
// connection as the expected application identifier.
inline constexpr char applicationId[] = "APP-42";

// Some items have edges worth keeping. S32 is limited to -1000 to 1000, far inside its 32 bits, so
// a reply can carry a value that fits the type but not the limits. Bits has 10 bits, which do not
// fill two bytes, and its named bit 9 is the last one, counting from 0. Severity is constant and
// gets its value from each Event element, 12 or 3, while Count, Time and Note have no value here.
inline constexpr char xml[] = R"(<?xml version="1.0"?>
<ServiceInterfaceDefinition Identifier="APP-42">
  <DataItem Name="S16" Access="ReadWrite"><Integer Size="16"/>
    <CommunicationProperties><Pellex Handle="1"/></CommunicationProperties></DataItem>
  <DataItem Name="U8" Access="ReadWrite"><Integer Size="8" IsSigned="false"/>
    <CommunicationProperties><Pellex Handle="2"/></CommunicationProperties></DataItem>
  <DataItem Name="S32" Access="ReadWrite"><Integer Size="32"/>
    <Minimum><Value>-1000</Value></Minimum><Maximum><Value>1000</Value></Maximum>
    <CommunicationProperties><Pellex Handle="3"/></CommunicationProperties></DataItem>
  <DataItem Name="Flag" Access="ReadWrite"><Boolean/>
    <CommunicationProperties><Pellex Handle="4"/></CommunicationProperties></DataItem>
  <DataItem Name="Single" Access="ReadWrite"><Float/>
    <CommunicationProperties><Pellex Handle="5"/></CommunicationProperties></DataItem>
  <DataItem Name="Double" Access="ReadWrite"><Float Precision="Double"/>
    <CommunicationProperties><Pellex Handle="6"/></CommunicationProperties></DataItem>
  <DataItem Name="Text" Access="ReadWrite"><String MaximumSize="12"/>
    <CommunicationProperties><Pellex Handle="7"/></CommunicationProperties></DataItem>
  <DataItem Name="Wide" Access="ReadWrite"><String MaximumSize="8" Encoding="UTF-8 BOM"/>
    <CommunicationProperties><Pellex Handle="8"/></CommunicationProperties></DataItem>
  <DataItem Name="Stamp" Access="ReadWrite"><ZGTime/>
    <CommunicationProperties><Pellex Handle="9"/></CommunicationProperties></DataItem>
  <DataItem Name="Span" Access="ReadWrite"><ZGTime Type="TimeSpan"/>
    <CommunicationProperties><Pellex Handle="10"/></CommunicationProperties></DataItem>
  <DataItem Name="Bits" Access="ReadWrite"><BitVector Size="10"><Bit Position="9" Name="Last"/></BitVector>
    <CommunicationProperties><Pellex Handle="11"/></CommunicationProperties></DataItem>
  <DataItem Name="Locked" Access="ReadWrite"><Integer Size="16"/>
    <Security Operation="Read" Level="2"/><Security Operation="Write" Level="3"/>
    <CommunicationProperties><Pellex Handle="12"/></CommunicationProperties></DataItem>
  <EventStatus Name="Alarms">
    <CommunicationProperties><Pellex Handle="500"/></CommunicationProperties>
    <StateCommunicationProperties><Pellex Handle="501"/></StateCommunicationProperties>
    <Attribute Name="Severity" IsConst="true"><Integer Size="16"/></Attribute>
    <Attribute Name="Count"><Integer Size="16"/></Attribute>
    <Attribute Name="Time"><ZGTime/></Attribute>
    <Attribute Name="Note"><String MaximumSize="6"/></Attribute>
    <Event Identifier="7"><Text>Overspeed</Text><Severity>12</Severity></Event>
    <Event Identifier="8"><Text>Stall</Text><Severity>3</Severity></Event>
  </EventStatus>
</ServiceInterfaceDefinition>
)";

// The definition read once, cached, for the whole run; each input takes
// fresh variables from it.
inline QZSidDocument *document()
{
    // The initialiser runs on the first call only, and the inner static keeps the document alive
    // until the process exits.
    static QZSidDocument *const loaded = [] {
        static QZSidDocument document;
        document.setCached(true);
        auto *input = new QBuffer;
        input->setData(QByteArray(xml));
        // Any result but 0 means the definition was not accepted. Stopping at once keeps a broken
        // edit of the XML from turning into a run without usable variables.
        if (document.setInterfaceDefinition(input) != 0)
            __builtin_trap();
        return &document;
    }();
    // Callers must not delete this pointer; they own only the variables and events they get from
    // it.
    return loaded;
}

} // namespace FuzzDefinition

#endif // FUZZDEFINITION_H
