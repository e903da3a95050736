// Stand-in page: shows the window and names the workbook from the command line.
(async () => {
  const shell = window.webkit?.messageHandlers?.lumacelShell;
  try {
    const token = new URLSearchParams(location.search).get("token");
    const headers = { "Content-Type": "application/json" };
    if (token) headers["X-Lumacel-Token"] = token;
    const answer = await fetch("/ipc/initial_path", { method: "POST", headers, body: "{}" });
    const path = await answer.json();
    if (path) document.getElementById("initial").textContent = "Workbook: " + path;
  } finally {
    shell?.postMessage({ op: "show" });
  }
})();
