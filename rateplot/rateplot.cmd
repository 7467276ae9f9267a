@echo off
rem rateplot in cmd and PowerShell: the launcher beside this file, run by the
rem python.exe on PATH, which needs matplotlib (see README.md).
setlocal
for %%P in (python.exe) do set "python=%%~$PATH:P"
if not defined python (
  >&2 echo rateplot braucht Python 3 mit matplotlib, siehe README.md
  exit /b 2
)
"%python%" "%~dp0rateplot" %*
exit /b %ERRORLEVEL%
