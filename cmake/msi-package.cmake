# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Run by CPack's External generator for Windows
# (CPACK_EXTERNAL_PACKAGE_SCRIPT), once CPack has staged the files of the
# .zip and cmake/staged-modes-and-dates.cmake has set their modes and dates:
# makes the Windows installer from those very files, with Debian's msitools.
# wixl writes the tables that packaging/windows/altsum.wxs describes;
# msibuild adds, through the database's own SQL, what wixl cannot write:
# each component's condition, which says which scope installs it, the
# PATH entry of each scope (the Environment table), and the pages that a
# double-click shows (the Dialog, Control and InstallUISequence tables,
# with what they need).
#
# The package is the same from every build of one commit: its product code
# is derived from the upgrade code and the version, and its package code
# from those, the files it holds and the sources of its tables; wixl,
# which dates the package by the clock, runs under faketime at
# SOURCE_DATE_EPOCH (msibuild keeps those dates); and the cabinet's file
# times are the staged files', in UTC (the options file sets TZ).
#
# Besides CPack's variables, it reads those of the options file
# (cmake/packaging.cmake): altsum_source, altsum_msi_file and
# altsum_msi_upgrade_code. cpack -R VERSION makes a package of another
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
# The package's tables come from altsum.wxs and from this file's SQL.
foreach(source "${altsum_source}/packaging/windows/altsum.wxs" "${CMAKE_CURRENT_LIST_FILE}")
    file(SHA256 "${source}" sum)
    string(APPEND contents " ${sum}")
endforeach()
string(UUID package_code NAMESPACE "${upgrade_code}" NAME "package ${contents}" TYPE SHA1 UPPER)

string(TIMESTAMP build_time "%Y-%m-%d %H:%M:%S" UTC)
set(subject "altsum ${version}")
execute_process(COMMAND faketime -f "${build_time}" wixl --arch x64 --output "${package}"
    -D "Version=${version}" -D "ProductCode=${product_code}" -D "UpgradeCode=${upgrade_code}"
    -D "Manufacturer=${CPACK_PACKAGE_VENDOR}" -D "Description=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}"
    "${altsum_source}/packaging/windows/altsum.wxs"
    WORKING_DIRECTORY "${staged}" RESULT_VARIABLE failed)
check_step("${failed}" wixl)

# The default scope, the user's, installs the user's tree; ALLUSERS=1 the
# machine's. Each appends its folder to its PATH ([~] is the value that
# PATH had) and takes it off again when it is removed (=-; * for the
# machine's).
execute_process(COMMAND msibuild "${package}" -q
    "UPDATE `Component` SET `Condition` = 'NOT (ALLUSERS = 1) OR REMOVE = \"ALL\"' WHERE `Component` = 'User'"
    "UPDATE `Component` SET `Condition` = 'ALLUSERS = 1 OR REMOVE = \"ALL\"' WHERE `Component` = 'Machine'"
    "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
    "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('UserPath', '=-PATH', '[~];[UserFolder]', 'User')"
    "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('MachinePath', '=-*PATH', '[~];[MachineFolder]', 'Machine')"
    RESULT_VARIABLE failed)
check_step("${failed}" "msibuild's tables")

# What the installer shows, at msiexec's full UI level (a double-click;
# /qn shows nothing): a first page that says what it installs and where,
# with Install and Cancel; a page of progress, whose bar and line of text
# follow what Windows Installer reports (EventMapping: SetProgress, and
# ActionText with the ActionText table's wording); and a last page that
# says what to do next. A removal from Installed apps (msiexec /x, REMOVE
# is ALL) shows its progress and its end. Installed is set only when this
# very product is there: the pages after ExecuteAction run only when it
# succeeded. Dialogs and controls are 370 by 270 dialog units, as Windows'
# own installers' are; no text holds a semicolon, which CMake would split, or an apostrophe, which would end an SQL string.
set(user_text "It installs for you alone, with no administrator rights needed, into [UserFolder] (your %LOCALAPPDATA%\\Programs\\altsum), and adds that folder to the end of your PATH.")
set(user_hint "To install it for every user of this computer instead, into Program Files, run msiexec /i with ALLUSERS=1 from a console opened as administrator.")
set(machine_text "It installs for every user of this computer, into [MachineFolder], and adds that folder to the end of the system PATH, which every user has.")
set(installed_text "To run it, open a new console (Terminal, PowerShell or Command Prompt) and type altsum. A console that was open before keeps the PATH it had, without altsum.")
set(removal_text "To remove it: Settings, Apps, Installed apps (or Apps && features), altsum, Uninstall.")
set(removed_text "Its files, its folder and its PATH entry are gone.")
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
    # The first page. Return (Install) and Esc (Cancel) press its buttons.
    "INSERT INTO `Dialog` (`Dialog`, `HCentering`, `VCentering`, `Width`, `Height`, `Attributes`, `Title`, `Control_First`, `Control_Default`, `Control_Cancel`) VALUES ('InstallDlg', 50, 50, 370, 270, 3, 'Install altsum', 'Install', 'Install', 'Cancel')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstallDlg', 'Heading', 'Text', 20, 15, 330, 20, 3, '{\\Heading}altsum [ProductVersion], the alternating sum 1 - 2 + 3 - ... n')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstallDlg', 'UserScope', 'Text', 20, 50, 330, 50, 3, '${user_text}')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstallDlg', 'UserHint', 'Text', 20, 110, 330, 30, 3, '${user_hint}')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstallDlg', 'MachineScope', 'Text', 20, 50, 330, 50, 2, '${machine_text}')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`) VALUES ('InstallDlg', 'Rule', 'Line', 0, 234, 370, 0, 1)"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`, `Control_Next`) VALUES ('InstallDlg', 'Install', 'PushButton', 236, 243, 56, 17, 3, '&Install', 'Cancel')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`, `Control_Next`) VALUES ('InstallDlg', 'Cancel', 'PushButton', 304, 243, 56, 17, 3, 'Cancel', 'Install')"
    "INSERT INTO `ControlCondition` (`Dialog_`, `Control_`, `Action`, `Condition`) VALUES ('InstallDlg', 'UserScope', 'Hide', 'ALLUSERS = 1')"
    "INSERT INTO `ControlCondition` (`Dialog_`, `Control_`, `Action`, `Condition`) VALUES ('InstallDlg', 'UserHint', 'Hide', 'ALLUSERS = 1')"
    "INSERT INTO `ControlCondition` (`Dialog_`, `Control_`, `Action`, `Condition`) VALUES ('InstallDlg', 'MachineScope', 'Show', 'ALLUSERS = 1')"
    "INSERT INTO `ControlEvent` (`Dialog_`, `Control_`, `Event`, `Argument`, `Condition`, `Ordering`) VALUES ('InstallDlg', 'Install', 'EndDialog', 'Return', '1', 1)"
    "INSERT INTO `ControlEvent` (`Dialog_`, `Control_`, `Event`, `Argument`, `Condition`, `Ordering`) VALUES ('InstallDlg', 'Cancel', 'EndDialog', 'Exit', '1', 1)"
    # The pages of progress, one for an install and one for a removal:
    # modeless, they stay while the installation runs.
    "INSERT INTO `Dialog` (`Dialog`, `HCentering`, `VCentering`, `Width`, `Height`, `Attributes`, `Title`, `Control_First`) VALUES ('InstallingDlg', 50, 50, 370, 270, 1, 'Installing altsum', 'Progress')"
    "INSERT INTO `Dialog` (`Dialog`, `HCentering`, `VCentering`, `Width`, `Height`, `Attributes`, `Title`, `Control_First`) VALUES ('RemovingDlg', 50, 50, 370, 270, 1, 'Removing altsum', 'Progress')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstallingDlg', 'Heading', 'Text', 20, 15, 330, 20, 3, '{\\Heading}Installing altsum [ProductVersion]')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('RemovingDlg', 'Heading', 'Text', 20, 15, 330, 20, 3, '{\\Heading}Removing altsum [ProductVersion]')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`) VALUES ('InstallingDlg', 'Action', 'Text', 20, 65, 330, 17, 3)"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`) VALUES ('RemovingDlg', 'Action', 'Text', 20, 65, 330, 17, 3)"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstallingDlg', 'Progress', 'ProgressBar', 20, 90, 330, 12, 65537, 'Progress')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('RemovingDlg', 'Progress', 'ProgressBar', 20, 90, 330, 12, 65537, 'Progress')"
    "INSERT INTO `EventMapping` (`Dialog_`, `Control_`, `Event`, `Attribute`) VALUES ('InstallingDlg', 'Action', 'ActionText', 'Text')"
    "INSERT INTO `EventMapping` (`Dialog_`, `Control_`, `Event`, `Attribute`) VALUES ('RemovingDlg', 'Action', 'ActionText', 'Text')"
    "INSERT INTO `EventMapping` (`Dialog_`, `Control_`, `Event`, `Attribute`) VALUES ('InstallingDlg', 'Progress', 'SetProgress', 'Progress')"
    "INSERT INTO `EventMapping` (`Dialog_`, `Control_`, `Event`, `Attribute`) VALUES ('RemovingDlg', 'Progress', 'SetProgress', 'Progress')"
    # What the line of progress says of each step that an install or a
    # removal takes.
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('InstallValidate', 'Checking what is there')"
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('RemoveExistingProducts', 'Removing the older version')"
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('RemoveEnvironmentStrings', 'Taking the folder off PATH')"
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('RemoveFiles', 'Removing files')"
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('InstallFiles', 'Copying files')"
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('WriteEnvironmentStrings', 'Adding the folder to PATH')"
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('RegisterProduct', 'Registering altsum')"
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('PublishFeatures', 'Registering altsum')"
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('PublishProduct', 'Adding altsum to Installed apps')"
    "INSERT INTO `ActionText` (`Action`, `Description`) VALUES ('UnpublishFeatures', 'Taking altsum off Installed apps')"
    # The last pages.
    "INSERT INTO `Dialog` (`Dialog`, `HCentering`, `VCentering`, `Width`, `Height`, `Attributes`, `Title`, `Control_First`, `Control_Default`, `Control_Cancel`) VALUES ('InstalledDlg', 50, 50, 370, 270, 3, 'altsum is installed', 'Close', 'Close', 'Close')"
    "INSERT INTO `Dialog` (`Dialog`, `HCentering`, `VCentering`, `Width`, `Height`, `Attributes`, `Title`, `Control_First`, `Control_Default`, `Control_Cancel`) VALUES ('RemovedDlg', 50, 50, 370, 270, 3, 'altsum is removed', 'Close', 'Close', 'Close')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstalledDlg', 'Heading', 'Text', 20, 15, 330, 20, 3, '{\\Heading}altsum [ProductVersion] is installed')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstalledDlg', 'NewConsole', 'Text', 20, 50, 330, 40, 3, '${installed_text}')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstalledDlg', 'Removal', 'Text', 20, 100, 330, 30, 3, '${removal_text}')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('RemovedDlg', 'Heading', 'Text', 20, 15, 330, 20, 3, '{\\Heading}altsum [ProductVersion] is removed')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('RemovedDlg', 'Gone', 'Text', 20, 50, 330, 30, 3, '${removed_text}')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`) VALUES ('InstalledDlg', 'Rule', 'Line', 0, 234, 370, 0, 1)"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`) VALUES ('RemovedDlg', 'Rule', 'Line', 0, 234, 370, 0, 1)"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('InstalledDlg', 'Close', 'PushButton', 304, 243, 56, 17, 3, '&Close')"
    "INSERT INTO `Control` (`Dialog_`, `Control`, `Type`, `X`, `Y`, `Width`, `Height`, `Attributes`, `Text`) VALUES ('RemovedDlg', 'Close', 'PushButton', 304, 243, 56, 17, 3, '&Close')"
    "INSERT INTO `ControlEvent` (`Dialog_`, `Control_`, `Event`, `Argument`, `Condition`, `Ordering`) VALUES ('InstalledDlg', 'Close', 'EndDialog', 'Return', '1', 1)"
    "INSERT INTO `ControlEvent` (`Dialog_`, `Control_`, `Event`, `Argument`, `Condition`, `Ordering`) VALUES ('RemovedDlg', 'Close', 'EndDialog', 'Return', '1', 1)"
    # When each page shows: around ExecuteAction (1300), which runs the
    # installation.
    "INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('InstallDlg', 'NOT Installed', 1250)"
    "INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('InstallingDlg', 'NOT Installed', 1280)"
    "INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('RemovingDlg', 'REMOVE = \"ALL\"', 1290)"
    "INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('InstalledDlg', 'NOT Installed', 1400)"
    "INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('RemovedDlg', 'REMOVE = \"ALL\"', 1410)"
    RESULT_VARIABLE failed)
check_step("${failed}" "msibuild's pages")
execute_process(COMMAND msibuild "${package}" -s "${subject}" "${CPACK_PACKAGE_VENDOR}" "x64;1033" "{${package_code}}"
    RESULT_VARIABLE failed)
check_step("${failed}" "msibuild's summary")
set(CPACK_EXTERNAL_BUILT_PACKAGES "${package}")
