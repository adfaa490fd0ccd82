// The engine's tray icons, in their order: the engine's tray and the engine controller choose them
// by these numbers.
#pragma once

enum TrayIconId : int {
  kIconFax0, kIconFax1, kIconFax2, kIconFax3,          // Faxdrv0Icon..Faxdrv3Icon
  kIconOther0, kIconOther1, kIconOther2, kIconOther3,  // Faxdrv0cIcon..Faxdrv3cIcon
  kIconIdle,                                           // FaxdrvaIcon
  kIconD,                                              // FaxdrvdIcon
  kIconWaiting,                                        // FaxdrvwIcon
  kIconWaitingNew,                                     // FaxdrvwaIcon
  kIconHandset0, kIconHandset1,                        // Faxdrvspk0Icon, Faxdrvspk1Icon
  kIconVoice0, kIconVoice1, kIconVoice2, kIconVoice3,  // Faxdrvrec0Icon..Faxdrvrec3Icon
  kIconNet0, kIconNet1,                                // NetCon0Icon
  kTrayIconCount,
  kIconKeep = -1,  // the icon stays as it is
};
