/*
 * Builds a toast message from a count alone, wraps it in a fixed PowerShell script and runs it.
 * The script loads the Windows Runtime notification types and picks the first of two fixed
 * application ids that Get-StartApps lists. It then shows the message through that id's notifier.
 */
#include "update_watch/drift_notification.h"

#include "system_tools/powershell.h"
#include "system_tools/tool_output.h"

namespace zintrel {

std::string drift_notification_message(std::size_t count) {
  // Exactly 1 takes the singular wording; every other count, 0 included, takes the plural one.
  if (count == 1) return "A Windows update reverted 1 tweak. Open Zintrel to re-apply it.";
  return "A Windows update reverted " + std::to_string(count) +
         " tweaks. Open Zintrel to re-apply them.";
}

// The @' ... '@ here-string passes the XML to LoadXml literally, so PowerShell expands nothing
// inside it. Setting $ErrorActionPreference to 'Stop' makes a failing cmdlet stop the script
// instead of letting it carry on.
std::string drift_notification_script(std::size_t count) {
  // The message holds digits, letters, blanks, "." and "-" only: nothing XML would need escaped
  // and no line break that could end the here-string.
  return "\n"
         "$ErrorActionPreference = 'Stop'\n"
         "[Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, "
         "ContentType=WindowsRuntime] > $null\n"
         "[Windows.Data.Xml.Dom.XmlDocument, Windows.Data.Xml.Dom, ContentType=WindowsRuntime] > "
         "$null\n"
         "$known = @(Get-StartApps | Select-Object -ExpandProperty AppID)\n"
         "$appId = $null\n"
         "foreach ($c in @('OskelMarrow.Zintrel_5vw0kq3hd8m4e!App', 'com.oskel.zintrel-app')) {\n"
         "  if ($known -contains $c) { $appId = $c; break }\n"
         "}\n"
         "if (-not $appId) { exit 3 }\n"
         "$xml = New-Object Windows.Data.Xml.Dom.XmlDocument\n"
         "$xml.LoadXml(@'\n"
         "<toast><visual><binding template=\"ToastGeneric\"><text>Zintrel</text><text>" +
         drift_notification_message(count) +
         "</text></binding></visual></toast>\n"
         "'@)\n"
         "[Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier($appId).Show("
         "[Windows.UI.Notifications.ToastNotification]::new($xml))\n";
}

Status show_drift_notification(std::size_t count) {
  // A failed run_powershell_script call takes the first branch. A script that ran but ended badly,
  // such as exit 3 when neither id is listed, falls to the exit-code check.
  Result<ToolOutput> run = run_powershell_script(drift_notification_script(count));
  if (!run.ok()) return Fail("could not run PowerShell: " + run.error());
  if (run->exit_code == 0) return Ok();
  return Fail(ascii_trimmed_output(run->stderr_bytes));
}

}  // namespace zintrel
