; DNXCopy player definitions.
; Every section but "Common" is a player type; a section is offered when it has a "Title".
; Keys are looked up as KEY#structure in the player's section, then KEY in the player's
; section, then KEY in "Common", then the program's default.
; A player fixes every option key it (or "Common") sets: the project takes the value whenever
; the player is applied. "EnabledOptions" lists the layout options the operator may change, so
; a player leaves those keys out.
; Overlays named "DNXCopy-*.ctl" in the shared data folder are merged over this file.

[Common]
; Projects naming an old code get the current one.
RedirectPlayer:PEBBLE-OLD=PEBBLE2
RedirectPlayer:TALES=TALESBOX
; Every option set here would be imposed on every player, "Custom" included, so this
; section holds only what suits all of them: a content check for every player, unless a
; player sets the same keys.
Check1Kind=FILE
Check1Type=NONE
Check1Tone=WARN
Check1Rule=[^\x20-\x7E]
Check1Text=File names with letters outside plain ASCII may show wrongly on the player

[Custom]
Title=Custom
Image=Default
; No player rules: every layout option stays editable.
EnabledOptions=

[PEBBLE2]
Title=Pebble Pocket Player
Title-Deutsch=Pebble Taschenspieler
Image=Pebble
Structure0=Albums in folders
Structure1=All tracks in one folder
Structure1-Deutsch=Alle Titel in einem Ordner
DefaultStructure=0
EnabledOptions=MultiLevelFolders;SequenceFileNames;StripTitleTags;DestinationSpaceFree
EnabledOptions#1=StripTitleTags;DestinationSpaceFree
AllInOneFolder=0
MultiLevelFolders#1=0
AllInOneFolder#1=1
SequenceFileNames#1=1
SixDigitSequence=0
SequenceBefore=0
OnlyExts=mp3;ogg;wav
OnlyExtsNotRoot=0
ReportExts=txt;pdf;jpg;png
MaxDriveSize=32
TestDestinationDrive=1
OverwriteFiles=1
VerifyDontHalt=1
FileSystem=FAT32
DriveVolume=PEBBLE
SetDriveVolume=1
USBModel=^Pebble
USBSize=8GB;16GB;32GB
Check2Kind=FILE
Check2Type=ANY
Check2Tone=ERROR
Check2Rule=\.(mp3|ogg|wav)$
Check2Text=The project puts at least one audio file on the drive
Check3Kind=FOLDER
Check3Type=NONE
Check3Tone=ERROR
Check3Rule=^([^\\]*\\){3}
Check3Text=The player shows at most two folder levels
Check4Kind=FOLDER
Check4Type=TEST
Check4Tone=WARN
; "^" takes the root folder too, which "." would miss as its path is empty.
Check4Rule=^
Check4Test={{FileCount}} <= 500
Check4Text=Folders with more than 500 files load slowly on the player

[PEBBLE1]
Title=Pebble Pocket Player (first series)
Deprecated=1
Image=PebbleClassic
MultiLevelFolders=1
OnlyExts=mp3
MaxDriveSize=8
TestDestinationDrive=1
OverwriteFiles=1
VerifyDontHalt=1
FileSystem=FAT32
USBModel=^Pebble
USBSize=2GB;4GB;8GB

[TALESBOX]
Title=Tales Box
Image=TalesBox
Structure0=Numbered stories
EnabledOptions=ProjectAsTopFolder;StripTitleTags
MultiLevelFolders=1
SequenceFileNames=1
SixDigitSequence=0
SequenceBefore=0
OnlyExts=mp3
OnlyExtsNotRoot=1
DestinationSpaceFree=16
DestinationSpaceWarn=64
TestDestinationDrive=1
OverwriteFiles=2
VerifyDontHalt=1
FileSystem=FAT32
; The box reads its library file and shows the read-me to parents.
AutoCopy1={{ProgFiles}}/AutoCopy/TalesBox/LIBRARY.INI|SYSTEM\LIBRARY.INI
AutoCopy2={{ProgFiles}}/AutoCopy/TalesBox/Read Me.txt|Read Me.txt
SpeechBlackList=track;disc;cd
Check2Kind=FILE
Check2Type=ANY
Check2Tone=ERROR
Check2Rule=\.mp3$
Check2Text=The project puts at least one story on the card
Check3Kind=FOLDER
Check3Type=TEST
Check3Tone=ERROR
Check3Rule=.
Check3Test={{FileCount}} <= 99
Check3Text=A story folder holds at most 99 files
Check4Kind=FILE
Check4Type=EXCEPT
Check4Rule=^SYSTEM\\
Check5Kind=FILE
Check5Type=INFO
Check5Rule=.
Check5Text=Stories play in the order of their numbers

[VOXREADER]
Title=Vox Book Reader
Image=VoxReader
Structure0=One book per folder
Structure1=Books below an author folder
DefaultStructure=0
EnabledOptions=IncludeHiddenFiles;IncludeEmptyDirs;StripTitleTags;DestinationSpaceFree;DestinationSpaceWarn;MaxDriveSize
ProjectAsTopFolder=1
ProjectAsTopFolder#1=0
MultiLevelFolders=1
MultiLevelFolders#1=2
AllInOneFolder=0
SequenceFileNames=1
SixDigitSequence=1
SequenceBefore=1
OnlyExts=mp3;m4b;ogg
OnlyExtsNotRoot=0
ReportExts=txt;pdf
SourceRewriteRules#1=AuthorTitle
TargetRewriteRules=NoDiscFolders
InitializeDrive=3
FileSystem=exFAT
AllocationSize=32K
DriveVolume=VOX BOOKS
SetDriveVolume=1
TestDestinationDrive=1
OverwriteFiles=1
VerifyDontHalt=1
USBModel=^(Vox|VX-)
USBSize=16GB;32GB;64GB
SpeechWhiteList=chapter;part
Check2Kind=FILE
Check2Type=ANY
Check2Tone=ERROR
Check2Rule=\.(mp3|m4b|ogg)$
Check2Text=The project puts at least one book on the drive
Check3Kind=FILE
Check3Type=NONE
Check3Tone=ERROR
Check3Rule=^[^\\]+$
Check3Text=Every chapter must lie in a book folder
Check4Kind=FILE
Check4Type=NONE
Check4Tone=EXCLUDE
Check4Rule=(^|\\)([0-9]+_)?\._[^\\]*$
; Resource files are named "._" + the chapter's name, behind the sequence number once numbered.
Check4Text=Resource files that other computers leave beside the chapters are left out
