// The resource numbers of Quillet.ocx, shared by Quillet.rc and the code.
#pragma once

#define kToolboxBitmap 1
#define kItemImagesBitmap 101
#define kBadgeImagesBitmap 102
#define kMarkImagesBitmap 103
#define kControlIcon 110
#define kAboutDialog 120
#define kAboutIcon 121
#define kAboutText 122
#define kPropPageDialog 130
#define kPropPageLabel 131
#define kPropPageList 132
#define kPropPageUp 133
#define kPropPageDown 134
