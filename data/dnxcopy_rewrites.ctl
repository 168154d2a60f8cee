; DNXCopy rewrite rule sets: each section is one rule set, each line pattern=template.
; Patterns are regular expressions matched without regard to letter case; {{n}} in the
; template stands for group n of the match, and the result replaces the whole path.
; Overlays named "DNXCopy_rewrites-*.ctl" in the shared data folder are merged over this file.

[AuthorTitle]
; Source rule: "Author - Title\Chapter.mp3" becomes "Author\Title\Chapter.mp3". Source rules
; see the file's full source path with backslashes between its folders.
([^\\]+?) - ([^\\]+)\\([^\\]+)$={{1}}\{{2}}\{{3}}

[NoDiscFolders]
; Target rule: "Book\Disc 2\Track.mp3" becomes "Book\Track.mp3".
^(.*)\\(cd|disc|disk) ?[0-9]+\\(.*)$={{1}}\{{3}}
