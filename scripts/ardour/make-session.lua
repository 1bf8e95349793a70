-- Makes an Ardour session with one MIDI track playing the plug-in named by ARDOUR_CHECK_PLUGIN
-- (vst3, vst2, or Debian's amsynth as VST2). Ardour 7.3's Lua cannot make a MIDI
-- source, so add-notes.py puts the notes and the session range into the saved session afterwards. Run by export-check.sh.
local dir = os.getenv ("ARDOUR_CHECK_DIR")
local name = os.getenv ("ARDOUR_CHECK_NAME")
local kind = os.getenv ("ARDOUR_CHECK_PLUGIN")

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
local s = create_session (dir, name, 48000)
assert (s, "session not created")

local info
if kind == "vst3" then
  info = ARDOUR.LuaAPI.new_plugin_info ("Mirvo TQ 64", ARDOUR.PluginType.VST3)
elseif kind == "vst2" then
  info = ARDOUR.LuaAPI.new_plugin_info ("Mirvo TQ 64", ARDOUR.PluginType.LXVST)
else
  info = ARDOUR.LuaAPI.new_plugin_info ("amsynth", ARDOUR.PluginType.LXVST)
end
assert (info and not info:isnil (), "plug-in not found: " .. kind)

local tl = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
  ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1, "synth",
  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
assert (tl:size () == 1, "MIDI track not created")
local tr = tl:front ():to_track ()
-- Ardour connects a new track's outputs on a thread of its own, which may not have run by the time the
-- session is saved: connect them to the master bus here.
tr:output ():disconnect_all (nil)
for c = 0, 1 do
  tr:output ():audio (c):connect (s:master_out ():input ():audio (c):name ())
end


-- ARDOUR_CHECK_EQS=N puts N of LSP's 32-band equalizers (590 parameters each) on the master bus: a session
-- with as many plug-in parameters as ours, none of them ours.
for i = 1, tonumber (os.getenv ("ARDOUR_CHECK_EQS") or "0") do
  local eq = ARDOUR.LuaAPI.new_plugin (s, "Parametric Equalizer x32 LeftRi", ARDOUR.PluginType.LXVST, "")
  assert (not eq:isnil (), "LSP's equalizer not found (lsp-plugins-vst)")
  s:master_out ():add_processor_by_index (eq, 0, nil, true)
end

local proc = tr:nth_plugin (0)
assert (not proc:isnil (), "no plug-in on the track")
print ("plug-in", proc:display_name (), "parameters", proc:to_insert ():plugin (0):parameter_count ())
s:save_state ("", false, false, false, false, false)
close_session ()
