// A check of an installed station: with TORAVEL_GRAB_PICTURE set to a file name, the
// station starts as usual, saves its process picture to that PNG file once the main window
// is up and closes the main window (which stores the registry values as a close does).
// The installation test uses it to see that the installed station shows its clip.
#pragma once

class THoofdForm;

// Before the windows are created: while grabbing, a message box of the start-up (such as
// "Cannot open AVI") is written to standard error and closed instead of waiting for a
// click that never comes. Does nothing unless TORAVEL_GRAB_PICTURE is set.
void ArmPictureGrab();

// After the main window is shown: grabs the picture and closes the main window once the
// event loop runs. Does nothing unless TORAVEL_GRAB_PICTURE is set.
void GrabPictureIfAsked(THoofdForm& form);
