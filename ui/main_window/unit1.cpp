/*
 * Single definitions behind the header's extern declarations, with the window pointers starting as
 * null.
 */
#include "ui/main_window/unit1.h"

char16_t PlayState = Stopped;
QString TitleText;
std::int32_t SelIndex = 0;
std::int32_t ItemCount = 0;
char16_t ListShown = ListShownYes;

TForm1* Form1 = nullptr;
TAboutBox* AboutBox = nullptr;
TForm3* Form3 = nullptr;
