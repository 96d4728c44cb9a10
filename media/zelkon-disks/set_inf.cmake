# Writes the INF of the diskette images: the zelkon INF with its [disks]
# lines for real media, where every disk's files lie at the root of the
# drive and a disk is known by its volume label.
#   cmake -DSOURCE=<zelkon zkwin.inf> -DOUTPUT=<file> -P set_inf.cmake
file(READ ${SOURCE} inf)
set(directory_disks
"; Zelkon for Windows: source description of the sample distribution disks.
; Disk 1 is the source directory itself; disks 2 and 3 are its
; subdirectories DISK2 and DISK3. A file line is
;   disk, name below the destination[, dir=subdirectory][, from=name on the disk][, size=bytes]
; (the build writes each size= from the file itself).

[disks]
1 = .,     \"Zelkon for Windows Disk 1\"
2 = DISK2, \"Zelkon for Windows Disk 2\"
3 = DISK3, \"Zelkon for Windows Disk 3\"
")
set(diskette_disks
"; Zelkon for Windows: source description of the sample distribution
; diskettes. Each disk's files lie at the root of the drive; a disk is
; known by its volume label. A file line is
;   disk, name below the destination[, dir=subdirectory][, from=name on the disk][, size=bytes]
; (the build writes each size= from the file itself).

[disks]
1 = ., \"Zelkon for Windows Disk 1\", volume=ZKDISK1
2 = ., \"Zelkon for Windows Disk 2\", volume=ZKDISK2
3 = ., \"Zelkon for Windows Disk 3\", volume=ZKDISK3
")
string(FIND "${inf}" "${directory_disks}" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not begin with the [disks] lines this script replaces")
endif()
string(REPLACE "${directory_disks}" "${diskette_disks}" inf "${inf}")
file(WRITE ${OUTPUT} "${inf}")
