// The string table: the toolbar's tool-tip texts and the run of texts shown by right-clicks on its buttons.
#include "resources/strings.h"

namespace {

struct StringEntry {
  int id;
  const char* text;
};

constexpr StringEntry kStrings[] = {
    // Tool tips of the toolbar buttons: 100 + the button's index.
    {100, "connect to IRC server"},
    {101, "disconnect from IRC server"},
    {103, "Setup info"},
    {104, "General options"},
    {106, "Channels folder"},
    {107, "List channels"},
    {109, "Alias definitions"},
    {110, "Popup menus"},
    {111, "Remote scripts"},
    {116, "Finger"},
    {117, "Cancel Finger"},
    {118, "Online timer"},
    {119, "Colours"},
    {120, "Address Book"},
    {122, "DCC Send a file to someone"},
    {123, "DCC Chat with someone"},
    {124, "DCC Options"},
    {126, "Notify list"},
    {128, "URL list"},
    {131, "Tile windows"},
    {132, "Cascade windows"},
    {133, "Arrange icons"},
    {135, "Help!"},
    // Right-click texts, shown one after another.
    {200, "Greetings"},
    {201, "A right-click on empty toolbar space picks its picture"},
    {202, "Click a switchbar button twice to tuck its window away"},
    {203, "Drag empty switchbar space to dock the bar at another side"},
    {204, "Shift+click a switchbar button to close its window"},
    {205, "Alt+1 to Alt+9 switch to the first nine windows"},
};

}  // namespace

const char* FindStringResource(int id) {
  for (const StringEntry& entry : kStrings)
    if (entry.id == id) return entry.text;
  return nullptr;
}
