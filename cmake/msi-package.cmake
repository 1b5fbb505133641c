# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack's External generator for Windows
# (CPACK_EXTERNAL_PACKAGE_SCRIPT), once CPack has staged the files of the
# .zip and cmake/staged-modes-and-dates.cmake has set their modes and dates:
# makes the Windows installer from those very files, with Debian's msitools.
# wixl writes the tables that packaging/windows/altsum.wxs describes;
# msibuild adds, through the database's own SQL, what wixl cannot write:
# each component's condition, which says which scope installs it, the
# PATH entry of each scope (the Environment table) and the condition that
# leaves it out, the size that Installed apps shows, and the pages that a
# double-click shows (the Dialog, Control and InstallUISequence tables,
# with what they need).
#
# The package is the same from every build of one commit: its product code
# is derived from the upgrade code and the version, and its package code
# from those, the files it holds, the sources of its tables and the values
# that they are given; wixl, which dates the package by the clock, runs
# under faketime at SOURCE_DATE_EPOCH (msibuild keeps those dates); and the
# cabinet's file times are the staged files', in UTC (the options file sets
# TZ).
#
# Besides CPack's variables, it reads those of the options file
# (cmake/packaging.cmake): altsum_source, altsum_msi_file,
# altsum_msi_upgrade_code and altsum_icon (the .exe's icon, which Installed
# apps shows). cpack -R VERSION makes a package of another
# version from the same files, as the tests of upgrades do.
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
set(version "${CPACK_PACKAGE_VERSION}")
set(upgrade_code "${altsum_msi_upgrade_code}")
set(package "${CPACK_TOPLEVEL_DIRECTORY}/${altsum_msi_file}")

# Each step runs in the folder of the staged files, where wixl finds them.
# (execute_process, not a function of ours: a function's arguments would
# split the SQL at its semicolons.)
function(check_step failed step)
    if(failed)
        message(FATAL_ERROR "${step} could not make ${package}")
    endif()
endfunction()

# A product code for each version; a package code for each package.
string(UUID product_code NAMESPACE "${upgrade_code}" NAME "product ${version}" TYPE SHA1 UPPER)
file(GLOB files RELATIVE "${staged}" "${staged}/*")
list(SORT files)
set(contents "${version}")
foreach(file IN LISTS files)
    file(SHA256 "${staged}/${file}" sum)
    string(APPEND contents " ${file} ${sum}")
endforeach()
# The package's tables come from altsum.wxs and from this file's SQL, with
# the values that they are given: the vendor, the summary and the
# installer's file name, which its pages name; its Icon table from the icon.
foreach(source "${altsum_source}/packaging/windows/altsum.wxs" "${CMAKE_CURRENT_LIST_FILE}" "${altsum_icon}")
    file(SHA256 "${source}" sum)
    string(APPEND contents " ${sum}")
endforeach()
foreach(value "${CPACK_PACKAGE_VENDOR}" "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" "${altsum_msi_file}")
    string(SHA256 sum "${value}")
    string(APPEND contents " ${sum}")
endforeach()
string(UUID package_code NAMESPACE "${upgrade_code}" NAME "package ${contents}" TYPE SHA1 UPPER)
# The components that hold no file, only a PATH entry: one code each, for
# every version.
foreach(component UserPath MachinePath)
    string(UUID ${component}_code NAMESPACE "${upgrade_code}" NAME "component ${component}" TYPE SHA1 UPPER)
endforeach()

# wixl takes the icon by its path from the staged files, not from the root.
file(RELATIVE_PATH icon "${staged}" "${altsum_icon}")
string(TIMESTAMP build_time "%Y-%m-%d %H:%M:%S" UTC)
set(subject "altsum ${version}")
execute_process(COMMAND faketime -f "${build_time}" wixl --arch x64 --output "${package}"
    -D "Version=${version}" -D "ProductCode=${product_code}" -D "UpgradeCode=${upgrade_code}"
    -D "Manufacturer=${CPACK_PACKAGE_VENDOR}" -D "Description=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}"
    -D "Icon=${icon}" -D "UserPathCode=${UserPath_code}" -D "MachinePathCode=${MachinePath_code}"
    "${altsum_source}/packaging/windows/altsum.wxs"
    WORKING_DIRECTORY "${staged}" RESULT_VARIABLE failed)
check_step("${failed}" wixl)

# The default scope, the user's, installs the user's tree; ALLUSERS=1 the
# machine's. The feature Path appends the folder to the scope's PATH ([~] is
# the value that PATH had) and takes it off again when it is removed (=-; *
# for the machine's); ADDTOPATH=0 leaves it out (level 0). Installed apps
# shows the size of the files, in kilobytes (ARPSIZE).
set(size 0)
foreach(file IN LISTS files)
    file(SIZE "${staged}/${file}" bytes)
    math(EXPR size "${size} + ${bytes}")
endforeach()
math(EXPR size "(${size} + 1023) / 1024")
execute_process(COMMAND msibuild "${package}" -q
    "UPDATE `Component` SET `Condition` = 'NOT (ALLUSERS = 1) OR REMOVE = \"ALL\"' WHERE `Component` = 'User' OR `Component` = 'UserPath'"
    "UPDATE `Component` SET `Condition` = 'ALLUSERS = 1 OR REMOVE = \"ALL\"' WHERE `Component` = 'Machine' OR `Component` = 'MachinePath'"
    "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
    "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('UserPath', '=-PATH', '[~];[INSTALLFOLDER]', 'UserPath')"
    "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('MachinePath', '=-*PATH', '[~];[MACHINEFOLDER]', 'MachinePath')"
    "CREATE TABLE `Condition` (`Feature_` CHAR(38) NOT NULL, `Level` SHORT NOT NULL, `Condition` CHAR(255) PRIMARY KEY `Feature_`, `Level`)"
    "INSERT INTO `Condition` (`Feature_`, `Level`, `Condition`) VALUES ('Path', 0, 'ADDTOPATH = \"0\" OR NOT ADDTOPATH')"
    "INSERT INTO `Property` (`Property`, `Value`) VALUES ('ARPSIZE', '${size}')"
    RESULT_VARIABLE failed)
check_step("${failed}" "msibuild's tables")

# What the installer shows, at msiexec's full UI level (a double-click;
# /qn shows nothing). Not installed: a first page that says what it
# installs, where (the folder on a line of its own) and whether on PATH,
# with Install, Options (the folder, and PATH left out) and Cancel.
# Installed (run again, or Modify in Installed apps): a page with Repair,
# Remove and Cancel. Then a page of progress, whose bar and lines of text
# follow what Windows Installer reports (EventMapping: SetProgress, and
# ActionText with the ActionText table's words), with a
# Cancel that asks first, then undoes what was done; and a last page that
# says what to do next. A removal from Installed apps (msiexec /x, REMOVE
# is ALL) shows its progress and its end; a repair (msiexec /f, REINSTALL
# is set) too. Installed is set only when this very product is there: the
# pages after ExecuteAction run only when it succeeded. Pages are 370 dialog
# units wide, as Windows' own installers' are, and as high as the fullest
# needs; no text holds a semicolon, which CMake would split, or an
# apostrophe, which would end an SQL string. The statements are made by the
# functions below, into the list ui.
set(page_width 370)
set(page_height 190)
set(ui)
# A row of TABLE, with each COLUMN=VALUE given (VALUE an SQL literal); a
# column that is not given is empty (null), as SQL here has no NULL.
function(row table)
    set(columns)
    set(values)
    foreach(pair IN LISTS ARGN)
        string(REGEX MATCH "^([^=]*)=(.*)$" pair "${pair}")
        list(APPEND columns "`${CMAKE_MATCH_1}`")
        list(APPEND values "${CMAKE_MATCH_2}")
    endforeach()
    list(JOIN columns ", " columns)
    list(JOIN values ", " values)
    list(APPEND ui "INSERT INTO `${table}` (${columns}) VALUES (${values})")
    set(ui "${ui}" PARENT_SCOPE)
endfunction()
# A page: its name, its attributes (1 shows it and goes on at once, 3 waits
# for a button), its title, and its first control; then DEFAULT and CANCEL,
# the controls that Return and Esc press, if it has them.
function(page name attributes title first)
    cmake_parse_arguments(PARSE_ARGV 4 given "" "DEFAULT;CANCEL" "")
    set(optional)
    foreach(column DEFAULT CANCEL)
        # Compared as a string: if() would take a control named No as false.
        if(NOT given_${column} STREQUAL "")
            string(TOLOWER "${column}" lower)
            string(SUBSTRING "${column}" 0 1 initial)
            string(SUBSTRING "${lower}" 1 -1 rest)
            list(APPEND optional "Control_${initial}${rest}='${given_${column}}'")
        endif()
    endforeach()
    row(Dialog "Dialog='${name}'" HCentering=50 VCentering=50 Width=${page_width} Height=${page_height}
        Attributes=${attributes} "Title='${title}'" "Control_First='${first}'" ${optional})
    set(ui "${ui}" PARENT_SCOPE)
endfunction()
# A control of DIALOG: NAME, TYPE, X Y WIDTH HEIGHT, ATTRIBUTES (1 visible,
# 2 enabled, 4 sunken, 8 indirect; for a text 131072 shows & as it is and
# 262144 never wraps), then PROPERTY, TEXT and NEXT (where Tab goes) if
# given.
function(control dialog name type x y width height attributes)
    cmake_parse_arguments(PARSE_ARGV 8 given "" "PROPERTY;TEXT;NEXT" "")
    set(optional)
    foreach(column IN ITEMS "PROPERTY;Property" "TEXT;Text" "NEXT;Control_Next")
        list(GET column 0 key)
        list(GET column 1 name_of_column)
        if(NOT given_${key} STREQUAL "")
            list(APPEND optional "${name_of_column}='${given_${key}}'")
        endif()
    endforeach()
    row(Control "Dialog_='${dialog}'" "Control='${name}'" "Type='${type}'" X=${x} Y=${y} Width=${width}
        Height=${height} Attributes=${attributes} ${optional})
    set(ui "${ui}" PARENT_SCOPE)
endfunction()
# What pressing DIALOG's CONTROL does, in ORDER, where CONDITION holds:
# EVENT with ARGUMENT, or, for an EVENT in brackets, that property set.
function(event dialog control order condition event argument)
    row(ControlEvent "Dialog_='${dialog}'" "Control_='${control}'" "Event='${event}'" "Argument='${argument}'"
        "Condition='${condition}'" Ordering=${order})
    set(ui "${ui}" PARENT_SCOPE)
endfunction()
# DIALOG's CONTROL is shown, or hidden, where CONDITION holds.
function(shown_if dialog control action condition)
    row(ControlCondition "Dialog_='${dialog}'" "Control_='${control}'" "Action='${action}'" "Condition='${condition}'")
    set(ui "${ui}" PARENT_SCOPE)
endfunction()
# The heading of a page, its rule above the buttons, and the buttons in
# the row at its foot: each NAME=TEXT, from the right.
math(EXPR rule_y "${page_height} - 33")
math(EXPR button_y "${page_height} - 25")
function(heading dialog text)
    control(${dialog} Heading Text 20 15 330 20 3 TEXT "{\\Heading}${text}")
    control(${dialog} Rule Line 0 ${rule_y} ${page_width} 0 1)
    set(ui "${ui}" PARENT_SCOPE)
endfunction()
function(buttons dialog)
    set(x 304)
    set(names)
    foreach(button IN LISTS ARGN)
        string(REGEX REPLACE "=.*" "" name "${button}")
        list(APPEND names ${name})
    endforeach()
    list(LENGTH names count)
    set(index 0)
    foreach(button IN LISTS ARGN)
        string(REGEX REPLACE "=.*" "" name "${button}")
        string(REGEX REPLACE "^[^=]*=" "" text "${button}")
        # Tab goes from each button to the one on its left, and round.
        math(EXPR next "(${index} + 1) % ${count}")
        list(GET names ${next} next)
        control(${dialog} ${name} PushButton ${x} ${button_y} 56 17 3 TEXT "${text}" NEXT ${next})
        math(EXPR x "${x} - 68")
        math(EXPR index "${index} + 1")
    endforeach()
    set(ui "${ui}" PARENT_SCOPE)
endfunction()

set(every_user "ALLUSERS = 1")
set(for_you "NOT (ALLUSERS = 1)")
set(on_path "ADDTOPATH = \"1\"")
set(off_path "NOT (ADDTOPATH = \"1\")")
set(path_line 393219)

# The first page. Return presses Install, Esc Cancel; Options opens the
# page of options.
page(InstallDlg 3 "Install altsum" Install DEFAULT Install CANCEL Cancel)
heading(InstallDlg "altsum [ProductVersion], the alternating sum 1 - 2 + 3 - ... n")
control(InstallDlg UserScope Text 20 45 330 12 3 TEXT "It installs for you alone, with no administrator rights needed, into")
control(InstallDlg MachineScope Text 20 45 330 12 2 TEXT "It installs for every user of this computer, into")
control(InstallDlg UserFolder Text 30 60 320 12 ${path_line} TEXT "[INSTALLFOLDER]")
control(InstallDlg MachineFolder Text 30 60 320 12 393218 TEXT "[MACHINEFOLDER]")
control(InstallDlg UserPath Text 20 75 330 12 3 TEXT "and adds that folder to the end of your PATH.")
control(InstallDlg MachinePath Text 20 75 330 12 2 TEXT "and adds that folder to the end of the system PATH, which every user has.")
control(InstallDlg NoPath Text 20 75 330 12 2 TEXT "It leaves PATH as it is: run altsum by its full path in that folder.")
control(InstallDlg Choices Text 20 92 330 12 3 TEXT "Options chooses another folder, or leaves PATH as it is.")
control(InstallDlg UserHint Text 20 110 330 20 3 TEXT "To install it for every user instead, run this in a console opened as administrator:")
control(InstallDlg UserHintCommand Edit 20 132 330 15 7 PROPERTY EveryUserCommand NEXT Options)
buttons(InstallDlg "Cancel=Cancel" "Install=&Install" "Options=&Options...")
shown_if(InstallDlg UserScope Hide "${every_user}")
shown_if(InstallDlg UserFolder Hide "${every_user}")
shown_if(InstallDlg UserPath Hide "${every_user} OR ${off_path}")
shown_if(InstallDlg UserHint Hide "${every_user}")
shown_if(InstallDlg UserHintCommand Hide "${every_user}")
shown_if(InstallDlg MachineScope Show "${every_user}")
shown_if(InstallDlg MachineFolder Show "${every_user}")
shown_if(InstallDlg MachinePath Show "${every_user} AND ${on_path}")
shown_if(InstallDlg NoPath Show "${off_path}")
# Options edits the scope's folder (FolderProperty names it).
event(InstallDlg Install 1 1 EndDialog Return)
event(InstallDlg Cancel 1 1 EndDialog Exit)
event(InstallDlg Options 1 "${for_you}" [FolderProperty] INSTALLFOLDER)
event(InstallDlg Options 2 "${every_user}" [FolderProperty] MACHINEFOLDER)
event(InstallDlg Options 3 1 NewDialog OptionsDlg)

# The page of options: the folder, in a field, and PATH, as a box that
# ticks the feature Path. Install takes the folder (SetTargetPath checks
# it) and the choice of PATH.
page(OptionsDlg 3 "Install altsum: options" Folder DEFAULT Install CANCEL Cancel)
heading(OptionsDlg "Where altsum goes")
control(OptionsDlg FolderLabel Text 20 45 330 12 3 TEXT "The folder to install altsum into:")
control(OptionsDlg Folder PathEdit 20 60 330 16 15 PROPERTY FolderProperty NEXT AddToPath)
control(OptionsDlg AddToPath CheckBox 20 88 330 14 3 PROPERTY ADDTOPATH TEXT "Add the folder to the end of &PATH, so that a console finds altsum" NEXT Install)
control(OptionsDlg PathNote Text 34 104 316 24 3 TEXT "Without it, run altsum by its full path, or add the folder to PATH yourself.")
buttons(OptionsDlg "Cancel=Cancel" "Install=&Install" "Back=&Back")
list(APPEND ui "UPDATE `Control` SET `Control_Next` = 'Folder' WHERE `Dialog_` = 'OptionsDlg' AND `Control` = 'Back'")
row(CheckBox "Property='ADDTOPATH'" "Value='1'")
event(OptionsDlg Install 1 1 SetTargetPath [FolderProperty])
event(OptionsDlg Install 2 "${on_path}" AddLocal Path)
event(OptionsDlg Install 3 "${off_path}" Remove Path)
event(OptionsDlg Install 4 1 EndDialog Return)
event(OptionsDlg Back 1 1 NewDialog InstallDlg)
event(OptionsDlg Cancel 1 1 EndDialog Exit)

# The page of a second run: Repair reinstalls every file that is missing,
# older or changed (ecmus), Remove removes it all; each goes on to its
# progress. It comes before the costing (CostInitialize, 800), which then
# takes REINSTALL or REMOVE as it takes them from msiexec /f or /x.
page(MaintenanceDlg 3 "altsum is installed" Repair DEFAULT Repair CANCEL Cancel)
heading(MaintenanceDlg "altsum [ProductVersion] is installed")
control(MaintenanceDlg RepairText Text 92 49 258 24 3 TEXT "puts back each of its files that is missing or changed, and its PATH entry.")
control(MaintenanceDlg RemoveText Text 92 82 258 24 3 TEXT "takes its files, its folder and its PATH entry off this computer.")
control(MaintenanceDlg Repair PushButton 20 46 60 17 3 TEXT "&Repair" NEXT Remove)
control(MaintenanceDlg Remove PushButton 20 79 60 17 3 TEXT "Re&move" NEXT Cancel)
buttons(MaintenanceDlg "Cancel=Cancel")
list(APPEND ui "UPDATE `Control` SET `Control_Next` = 'Repair' WHERE `Dialog_` = 'MaintenanceDlg' AND `Control` = 'Cancel'")
event(MaintenanceDlg Repair 1 1 [REINSTALL] ALL)
event(MaintenanceDlg Repair 2 1 [REINSTALLMODE] ecmus)
event(MaintenanceDlg Repair 3 1 EndDialog Return)
event(MaintenanceDlg Remove 1 1 [REMOVE] ALL)
event(MaintenanceDlg Remove 2 1 EndDialog Return)
event(MaintenanceDlg Cancel 1 1 EndDialog Exit)

# The pages of progress, one for each of an install, a repair and a
# removal: modeless, they stay while the installation runs. Their Cancel
# asks first (CancelDlg); Yes ends the installation, which undoes what it
# has done.
foreach(progress "InstallingDlg;Installing altsum" "RepairingDlg;Repairing altsum" "RemovingDlg;Removing altsum")
    list(GET progress 0 dialog)
    list(GET progress 1 title)
    page(${dialog} 1 "${title}" Cancel CANCEL Cancel)
    heading(${dialog} "${title} [ProductVersion]")
    control(${dialog} Action Text 20 50 330 12 3)
    control(${dialog} Progress ProgressBar 20 70 330 12 65537 TEXT Progress)
    buttons(${dialog} "Cancel=Cancel")
    foreach(mapping "Action;ActionText;Text" "Progress;SetProgress;Progress")
        list(GET mapping 0 name)
        list(GET mapping 1 mapped)
        list(GET mapping 2 attribute)
        row(EventMapping "Dialog_='${dialog}'" "Control_='${name}'" "Event='${mapped}'" "Attribute='${attribute}'")
    endforeach()
    event(${dialog} Cancel 1 1 SpawnDialog CancelDlg)
endforeach()
# The question is a small page of its own, over the page of progress.
set(page_height 70)
set(button_y 45)
page(CancelDlg 3 "Cancel altsum" No DEFAULT No CANCEL No)
control(CancelDlg Question Text 20 12 330 24 3 TEXT "Cancel? What has been done so far is undone, and everything stays as it was.")
buttons(CancelDlg "No=&No" "Yes=&Yes")
set(page_height 190)
math(EXPR button_y "${page_height} - 25")
event(CancelDlg Yes 1 1 EndDialog Exit)
event(CancelDlg No 1 1 EndDialog Return)

# What the line of progress says of each step that an install, a repair
# or a removal takes (other steps are quick, and Windows Installer names
# them itself).
set(steps
    "InstallValidate=Checking what is there" "RemoveExistingProducts=Removing the older version"
    "RemoveEnvironmentStrings=Taking the folder off PATH" "RemoveFiles=Removing files"
    "InstallFiles=Copying files" "WriteEnvironmentStrings=Adding the folder to PATH"
    "RegisterProduct=Registering altsum" "PublishFeatures=Registering altsum"
    "PublishProduct=Adding altsum to Installed apps" "UnpublishFeatures=Taking altsum off Installed apps"
    "WriteRegistryValues=Recording the folder" "RemoveRegistryValues=Forgetting the folder")
foreach(step IN LISTS steps)
    string(REGEX REPLACE "=.*" "" action "${step}")
    string(REGEX REPLACE "^[^=]*=" "" description "${step}")
    row(ActionText "Action='${action}'" "Description='${description}'")
endforeach()

# The last pages.
set(new_console "To run it, open a new console (Terminal, PowerShell or Command Prompt) and type altsum. A console that was open before keeps the PATH it had, without altsum.")
set(removal "To remove it: Settings, Apps, Installed apps (or Apps && features), altsum, Uninstall.")
page(InstalledDlg 3 "altsum is installed" Close DEFAULT Close CANCEL Close)
heading(InstalledDlg "altsum [ProductVersion] is installed")
control(InstalledDlg NewConsole Text 20 45 330 36 3 TEXT "${new_console}")
control(InstalledDlg FullPath Text 20 45 330 12 2 TEXT "To run it, open a console and type its full path (PATH is as it was):")
control(InstalledDlg UserProgram Text 30 60 320 12 393218 TEXT "[INSTALLFOLDER]altsum.exe")
control(InstalledDlg MachineProgram Text 30 60 320 12 393218 TEXT "[MACHINEFOLDER]altsum.exe")
control(InstalledDlg Removal Text 20 90 330 24 3 TEXT "${removal} Run the installer again to repair it.")
shown_if(InstalledDlg NewConsole Hide "${off_path}")
shown_if(InstalledDlg FullPath Show "${off_path}")
shown_if(InstalledDlg UserProgram Show "${for_you} AND ${off_path}")
shown_if(InstalledDlg MachineProgram Show "${every_user} AND ${off_path}")
page(RepairedDlg 3 "altsum is repaired" Close DEFAULT Close CANCEL Close)
heading(RepairedDlg "altsum [ProductVersion] is repaired")
control(RepairedDlg Back Text 20 45 330 24 3 TEXT "Its files and its PATH entry are back as the install left them.")
control(RepairedDlg Removal Text 20 75 330 24 3 TEXT "${removal}")
page(RemovedDlg 3 "altsum is removed" Close DEFAULT Close CANCEL Close)
heading(RemovedDlg "altsum [ProductVersion] is removed")
control(RemovedDlg Gone Text 20 45 330 24 3 TEXT "Its files, its folder and its PATH entry are gone.")
control(RemovedDlg Again Text 20 75 330 24 3 TEXT "To install it again, run its installer, ${altsum_msi_file}.")
foreach(dialog InstalledDlg RepairedDlg RemovedDlg)
    buttons(${dialog} "Close=&Close")
    event(${dialog} Close 1 1 EndDialog Return)
endforeach()

# When each page shows: around ExecuteAction (1300), which runs the
# installation; the page of a second run before the costing.
set(pages "InstallDlg=NOT Installed=1250" "MaintenanceDlg=Installed AND NOT REMOVE AND NOT REINSTALL=750"
    "InstallingDlg=NOT Installed=1280" "RepairingDlg=Installed AND REINSTALL=1280"
    "RemovingDlg=REMOVE = \"ALL\"=1290"
    "InstalledDlg=NOT Installed=1400" "RepairedDlg=Installed AND REINSTALL=1400"
    "RemovedDlg=REMOVE = \"ALL\"=1410")
foreach(entry IN LISTS pages)
    string(REGEX MATCH "^([^=]*)=(.*)=([0-9]+)$" entry "${entry}")
    row(InstallUISequence "Action='${CMAKE_MATCH_1}'" "Condition='${CMAKE_MATCH_2}'" Sequence=${CMAKE_MATCH_3})
endforeach()
row(Property "Property='EveryUserCommand'" "Value='msiexec /i ${altsum_msi_file} ALLUSERS=1'")

execute_process(COMMAND msibuild "${package}" -q
    "CREATE TABLE `TextStyle` (`TextStyle` CHAR(72) NOT NULL, `FaceName` CHAR(32) NOT NULL, `Size` SHORT NOT NULL, `Color` LONG, `StyleBits` SHORT PRIMARY KEY `TextStyle`)"
    "INSERT INTO `TextStyle` (`TextStyle`, `FaceName`, `Size`, `StyleBits`) VALUES ('Body', 'Tahoma', 8, 0)"
    "INSERT INTO `TextStyle` (`TextStyle`, `FaceName`, `Size`, `StyleBits`) VALUES ('Heading', 'Tahoma', 12, 1)"
    "INSERT INTO `Property` (`Property`, `Value`) VALUES ('DefaultUIFont', 'Body')"
    "CREATE TABLE `Dialog` (`Dialog` CHAR(72) NOT NULL, `HCentering` SHORT NOT NULL, `VCentering` SHORT NOT NULL, `Width` SHORT NOT NULL, `Height` SHORT NOT NULL, `Attributes` LONG, `Title` CHAR(128) LOCALIZABLE, `Control_First` CHAR(50) NOT NULL, `Control_Default` CHAR(50), `Control_Cancel` CHAR(50) PRIMARY KEY `Dialog`)"
    "CREATE TABLE `Control` (`Dialog_` CHAR(72) NOT NULL, `Control` CHAR(50) NOT NULL, `Type` CHAR(20) NOT NULL, `X` SHORT NOT NULL, `Y` SHORT NOT NULL, `Width` SHORT NOT NULL, `Height` SHORT NOT NULL, `Attributes` LONG, `Property` CHAR(72), `Text` LONGCHAR LOCALIZABLE, `Control_Next` CHAR(50), `Help` CHAR(50) LOCALIZABLE PRIMARY KEY `Dialog_`, `Control`)"
    "CREATE TABLE `ControlEvent` (`Dialog_` CHAR(72) NOT NULL, `Control_` CHAR(50) NOT NULL, `Event` CHAR(50) NOT NULL, `Argument` CHAR(255) NOT NULL, `Condition` CHAR(255), `Ordering` SHORT PRIMARY KEY `Dialog_`, `Control_`, `Event`, `Argument`, `Condition`)"
    "CREATE TABLE `ControlCondition` (`Dialog_` CHAR(72) NOT NULL, `Control_` CHAR(50) NOT NULL, `Action` CHAR(50) NOT NULL, `Condition` CHAR(255) NOT NULL PRIMARY KEY `Dialog_`, `Control_`, `Action`, `Condition`)"
    "CREATE TABLE `EventMapping` (`Dialog_` CHAR(72) NOT NULL, `Control_` CHAR(50) NOT NULL, `Event` CHAR(50) NOT NULL, `Attribute` CHAR(50) NOT NULL PRIMARY KEY `Dialog_`, `Control_`, `Event`)"
    "CREATE TABLE `ActionText` (`Action` CHAR(72) NOT NULL, `Description` LONGCHAR LOCALIZABLE, `Template` LONGCHAR LOCALIZABLE PRIMARY KEY `Action`)"
    "CREATE TABLE `CheckBox` (`Property` CHAR(72) NOT NULL, `Value` CHAR(64) PRIMARY KEY `Property`)"
    ${ui}
    RESULT_VARIABLE failed)
check_step("${failed}" "msibuild's pages")
execute_process(COMMAND msibuild "${package}" -s "${subject}" "${CPACK_PACKAGE_VENDOR}" "x64;1033" "{${package_code}}"
    RESULT_VARIABLE failed)
check_step("${failed}" "msibuild's summary")
set(CPACK_EXTERNAL_BUILT_PACKAGES "${package}")
