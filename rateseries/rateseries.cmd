@echo off
rem rateseries in cmd and PowerShell: the launcher beside this file, run by
rem the python.exe on PATH, which needs matplotlib, jinja2 and tqdm (see README.md).
setlocal
for %%P in (python.exe) do set "python=%%~$PATH:P"
if not defined python (
  >&2 echo rateseries braucht Python 3 mit matplotlib, jinja2, tqdm und scipy, siehe README.md
  exit /b 2
)
"%python%" "%~dp0rateseries" %*
exit /b %ERRORLEVEL%
