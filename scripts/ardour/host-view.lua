-- Opens the session export-check.sh made and prints what Ardour sees of the plug-in on its track: how many
-- parameters have a label, and the first labels and values.
local dir = os.getenv ("ARDOUR_CHECK_DIR")
local name = os.getenv ("ARDOUR_CHECK_NAME")

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
local s = load_session (dir, name)
assert (s, "session not opened")
for r in s:get_routes ():iter () do
  local proc = r:nth_plugin (0)
  if not proc:isnil () then
    local plugin = proc:to_insert ():plugin (0)
    local labelled = 0
    for i = 0, plugin:parameter_count () - 1 do
      local ok, d = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
      if d[2].label ~= "" then labelled = labelled + 1 end
      if i < 3 then
        local value = ARDOUR.LuaAPI.get_processor_param (proc, i, true)
        print ("parameter", i, d[2].label, value)
      end
    end
    print (r:name (), proc:display_name (), "parameters", plugin:parameter_count (), "labelled", labelled)
  end
end
close_session ()
