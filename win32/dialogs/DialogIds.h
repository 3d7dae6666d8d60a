// DialogIds: the child-window IDs of Halyard's dialog templates, one per
// control name of the dialog models. The binding layer maps a model control
// to its window by this name; a name used in several dialogs keeps its ID.
// Only #define lines: windres reads this file too, and the build derives
// the name table of the binding layer from it.
#pragma once

#define IDC_Image1 3001
#define IDC_lblVersion 3002
#define IDC_cmdOK 3003
#define IDC_cmdCancel 3004
#define IDC_cmdHelp 3005
#define IDC_cmdClose 3006
#define IDC_cmdBrowse 3007
#define IDC_lblProjects 3010
#define IDC_ListViewTessaryPackages 3011
#define IDC_Label1 3012
#define IDC_ListViewVSProjects 3013
#define IDC_cmdConnect 3014
#define IDC_lblMergeProgress 3020
#define IDC_lblProgress 3021
#define IDC_pbAnalysing 3022
#define IDC_frameSynch 3030
#define IDC_lblSynchType 3031
#define IDC_cmbSynch 3032
#define IDC_chkIgnoreLocked 3033
#define IDC_frameExport 3034
#define IDC_lstExport 3035
#define IDC_cmdExportAll 3036
#define IDC_cmdExportNone 3037
#define IDC_frameImport 3038
#define IDC_lstImport 3039
#define IDC_cmdImportAll 3040
#define IDC_cmdImportNone 3041
#define IDC_cmdRun 3042
#define IDC_lvExport 3050
#define IDC_cmdSelectAll 3051
#define IDC_cmdSelectNone 3052
#define IDC_cmdAssigntoFile 3053
#define IDC_cmdResetDefaults 3054
#define IDC_cmbFileList 3060
#define IDC_Label2 3070
#define IDC_lstProgress 3071
#define IDC_lvErrors 3072
#define IDC_cmdView 3073
#define IDC_cmdRebuild 3074
#define IDC_Command1 3075

// Help topics that F1 opens in each dialog (the templates' help IDs).
#define HELP_frmConnections 2100
#define HELP_frmMergeProject 2200
#define HELP_frmExportNewClass 2300
#define HELP_frmExportNewClassFileChooser 2310
#define HELP_frmBuildVSProject 2400
