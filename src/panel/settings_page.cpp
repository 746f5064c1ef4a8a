#include "panel/settings_page.hpp"

namespace kalmeo {

// A plain page until the panel's own document is written: it shows the status
// line from the state route, which proves the panel reaches its server.
std::string_view settingsPage() {
    return R"(<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>Réglages de Kalmeo</title>
<style>
body { font: 14px system-ui, sans-serif; background: #14181d; color: #e8ecf0; margin: 40px; }
</style>
</head>
<body>
<h1>Kalmeo</h1>
<p id="etat">…</p>
<script>
fetch("api/state").then(r => r.json()).then(s => {
  document.getElementById("etat").textContent = s.status || "Kalmeo est prêt.";
}).catch(() => {
  document.getElementById("etat").textContent = "Kalmeo ne répond plus";
});
</script>
</body>
</html>
)";
}

}  // namespace kalmeo
