-- Opens the session export-check.sh made, lets it run for ARDOUR_CHECK_WAIT seconds, then exports its
-- session range as a wave file at the session's rate into ARDOUR_CHECK_OUT (a folder): the reference an
-- export made at once is compared with.
local dir = os.getenv ("ARDOUR_CHECK_DIR")
local name = os.getenv ("ARDOUR_CHECK_NAME")
local wait = tonumber (os.getenv ("ARDOUR_CHECK_WAIT") or "5")
local out = os.getenv ("ARDOUR_CHECK_OUT")

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
local s = load_session (dir, name)
assert (s, "session not opened")
ARDOUR.LuaAPI.usleep (math.floor (wait * 1000000))

local e = s:simple_export ()
e:set_folder (out)
e:set_name ("later")
-- 24-bit wave without dither, as ardour7-export -b 24 writes (Ardour's own wave preset is 16-bit and
-- dithered, which alone makes the two differ by -82 dB): export-check.sh installs this preset.
assert (e:set_preset ("5b0d2f1e-6a3c-4d1f-9a57-2f7e0c1d8b24"), "no 24-bit wave preset (run export-check.sh first)")
local range = s:locations ():session_range_location ()
e:set_range (range:start ():samples (), range:_end ():samples ())
assert (e:check_outputs (), "nothing to export")
assert (e:run_export (), "export failed")
close_session ()
