#pragma once
// Applying an edited record to the designer controls built for it, so that
// the design surface shows an inspector edit at once. Each function reads
// the record and sets properties of its DesignerControl (and HeaderControl);
// only the picture's takes something back into the record (its size).
// A child control that a function looks for by name and does not find is
// skipped; the other steps still run.
#include "editor/EditorModel.h"

namespace designer {

void UpdateFrameControl(editor::ScreenObject& rec);
void UpdateCommentBoxControl(editor::ScreenObject& rec);
void UpdateLithologyHeaderControl(editor::ScreenObject& rec);
// Runs only when pictureChanged is set, and clears it: loads PicturePath at
// its natural size and takes that size into the record's height and width.
// True when the record took a new size. A file that cannot be loaded is
// logged and reported in one error box; the image and the record keep
// their picture and size.
bool UpdatePictureControl(editor::ScreenObject& rec, bool& pictureChanged);
void UpdateLabelControl(editor::ScreenObject& rec);
void UpdateTextBoxControl(editor::ScreenObject& rec);
void UpdateValueBoxControl(editor::ScreenObject& rec);
void UpdateAnalogGaugeControl(editor::ScreenObject& rec);
void UpdateLinearGaugeControl(editor::ScreenObject& rec);
// A tank stands half full between its minimum and maximum.
void UpdateTankControl(editor::ScreenObject& rec);
void UpdateDataTableControl(editor::ScreenObject& rec);
// The header panel fills the band from HeaderTop to 2 pixels above the box.
void UpdateGraphScrollControl(editor::ScreenObject& rec);
// The track's scale is the record's scale truncated to whole minutes.
void UpdateTimeGraphControl(editor::ScreenObject& rec);
void UpdateDepthGraphControl(editor::ScreenObject& rec);
void UpdateLithologyControl(editor::ScreenObject& rec);

// The partner controls of a graph scroll, graph or lithology column placed
// after their object's control as the builders place them: the header
// panel over the band from HeaderTop to 2 pixels above the box, as wide as
// it, its parts as high as it; a curve header or icon as far left and as
// wide as its track or column. The object's place is its control's, or,
// fromRecord, the record's. Nothing for other types.
void FollowPartners(editor::ScreenObject& rec, bool fromRecord = false);

// The function of the record's type; nothing for the screen and unknown
// types. Answers UpdatePictureControl's result for a picture, else false.
bool UpdateControlsOf(editor::ScreenObject& rec, bool& pictureChanged);

} // namespace designer
