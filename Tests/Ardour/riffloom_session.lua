-- Drives one headless session through the commands on its command line, in order, and prints
-- what the test reads back. A session is opened once per process: Ardour cannot close one
-- and open another in the same process.
--
--   new <folder> <name>          a session with a MIDI track: input, "Riffloom 2", logger
--   open <folder> <name>         the saved session
--   set <parameter> <value>      a plug-in parameter by its name, normalised value
--   program <name>               a program from the plug-in's list, as Ardour's preset menu does
--   play before|after <samples>  holds the chord before or after starting the transport at 0, rolls
--                                past the sample, prints what the plug-in sent while it rolled
--   programchange <name>         chooses that program from the process thread (the test input does,
--                                see riffloom_test_input.lua), prints the longest process time
--   dump                         prints every plug-in parameter and the last program
--   save                         saves the session
--
-- Printed lines: "param <name>=<value>", "program=<name>", "event <sample> <status> <data1> <data2>",
-- "process max=<us> cycle=<us>", and "ok" once every command has run.

local pluginName = "Riffloom 2"
local inputName = "Riffloom Test Input"
local loggerName = "Riffloom Test Logger"

local session = nil
local procs = {}

local function fail (message)
    print ("FAILED: " .. message)
    io.stdout:flush ()
    os.exit (1)
end

local function wait (seconds) ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000)) end

local function loggerMemory () return procs[loggerName]:to_insert ():plugin (0):to_luaproc ():shmem () end

-- Waits until the engine has run the track so many more cycles: what the plug-in hands Ardour
-- comes with its blocks, and a busy machine may run them late.
local function waitCycles (count)
    local target = loggerMemory ():atomic_get_int (1) + count
    while loggerMemory ():atomic_get_int (1) < target do wait (0.01) end
end

local function newProcessor (name, type)
    local proc = ARDOUR.LuaAPI.new_plugin (session, name, type, "")
    if proc:isnil () then fail ("Ardour does not list the plug-in \"" .. name .. "\"") end
    return proc
end

local function findProcessors ()
    local track = session:route_by_name ("Riffs")
    if track:isnil () then fail ("the session has no track \"Riffs\"") end
    local i = 0
    while not track:nth_plugin (i):isnil () do
        local proc = track:nth_plugin (i)
        procs[proc:name ()] = proc
        i = i + 1
    end
    for _, name in ipairs ({ inputName, pluginName, loggerName }) do
        if not procs[name] then fail ("the track has no \"" .. name .. "\"") end
    end
end

local function createSession (folder, name)
    AudioEngine:set_backend ("None (Dummy)", "", "")
    session = create_session (folder, name, 48000)
    if not session then fail ("could not create the session " .. folder) end

    local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
    local tracks = session:new_midi_track (midi, midi, true, ARDOUR.PluginInfo (), nil, nil, 1, "Riffs",
                                           ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    local track = tracks:front ()

    -- Each goes in front of the one before: input, plug-in, logger.
    for _, proc in ipairs ({ newProcessor (loggerName, ARDOUR.PluginType.Lua),
                             newProcessor (pluginName, ARDOUR.PluginType.VST3),
                             newProcessor (inputName, ARDOUR.PluginType.Lua) }) do
        if track:add_processor_by_index (proc, 0, nil, true) ~= 0 then
            fail ("could not add " .. proc:name () .. " to the track")
        end
    end
    findProcessors ()
end

local function openSession (folder, name)
    AudioEngine:set_backend ("None (Dummy)", "", "")
    session = load_session (folder, name)
    if not session then fail ("could not open the session " .. folder) end
    findProcessors ()
    waitCycles (16)
end

local function plugin () return procs[pluginName]:to_insert ():plugin (0) end

-- Control index (as LuaAPI counts) and name of every input control of the plug-in.
local function controls ()
    local result = {}
    local plug = plugin ()
    local n = 0
    for j = 0, plug:parameter_count () - 1 do
        if plug:parameter_is_control (j) then
            if plug:parameter_is_input (j) then table.insert (result, { index = n, name = plug:parameter_label (j) }) end
            n = n + 1
        end
    end
    return result
end

local function setParameter (name, value)
    for _, control in ipairs (controls ()) do
        if control.name == name then
            if not ARDOUR.LuaAPI.set_processor_param (procs[pluginName], control.index, tonumber (value)) then
                fail ("could not set " .. name)
            end
            waitCycles (2)
            return
        end
    end
    fail ("the plug-in has no parameter \"" .. name .. "\"")
end

local function choose (name)
    local preset = plugin ():preset_by_label (name)
    if not preset then fail ("the plug-in lists no program \"" .. name .. "\"") end
    if not plugin ():load_preset (preset) then fail ("could not load the program \"" .. name .. "\"") end
    waitCycles (16)
end

local function dump ()
    for _, control in ipairs (controls ()) do
        print (string.format ("param %s=%.4f", control.name, ARDOUR.LuaAPI.get_processor_param (procs[pluginName], control.index)))
    end
    print ("program=" .. plugin ():last_preset ().label)
end

local function holdChord (on)
    ARDOUR.LuaAPI.set_processor_param (procs[inputName], 0, on and 1 or 0)
    waitCycles (4)
end

local function waitForTransport (sample)
    while session:transport_sample () < sample do wait (0.05) end
end

local function play (when, samples)
    if when == "before" then holdChord (true) end
    session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
    waitCycles (8)
    session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
    if when == "after" then
        waitForTransport (12000) -- an eighth note in
        holdChord (true)
    end
    -- Past the block that holds the last sample asked for, however slowly the machine runs.
    waitForTransport (tonumber (samples) + session:get_block_size ())

    local shmem = loggerMemory ()
    local records = shmem:to_int (2):array ()
    for i = 0, shmem:atomic_get_int (0) - 1 do
        local base = i * 4
        if records[base + 1] >= 0 then
            print (string.format ("event %d %d %d %d", records[base + 1], records[base + 2], records[base + 3], records[base + 4]))
        end
    end

    session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
    waitCycles (8)
    holdChord (false)
end

local function programChange (name)
    -- Ardour names a VST3 program "VST3-P:<class id>:<four-digit program number>".
    local preset = plugin ():preset_by_label (name)
    if not preset then fail ("the plug-in lists no program \"" .. name .. "\"") end
    local index = tonumber (preset.uri:match (":(%d+)$"))

    local insert = procs[pluginName]:to_insert ()
    insert:clear_stats ()
    waitCycles (4)
    ARDOUR.LuaAPI.set_processor_param (procs[inputName], 1, index + 1)
    -- The program may load on another thread and take effect some blocks later.
    waitCycles (48)
    local _, stats = insert:get_stats (0, 0, 0, 0)
    local cycle = 1000000 * session:get_block_size () / session:nominal_sample_rate ()
    print (string.format ("process max=%d cycle=%d", stats[2], math.floor (cycle)))
end

local i = 1
while arg[i] do
    local command = arg[i]
    if command == "new" then createSession (arg[i + 1], arg[i + 2]); i = i + 3
    elseif command == "open" then openSession (arg[i + 1], arg[i + 2]); i = i + 3
    elseif command == "set" then setParameter (arg[i + 1], arg[i + 2]); i = i + 3
    elseif command == "program" then choose (arg[i + 1]); i = i + 2
    elseif command == "play" then play (arg[i + 1], arg[i + 2]); i = i + 3
    elseif command == "programchange" then programChange (arg[i + 1]); i = i + 2
    elseif command == "dump" then dump (); i = i + 1
    elseif command == "save" then
        if session:save_state ("", false, false, false, false, false) ~= 0 then fail ("could not save") end
        i = i + 1
    else fail ("unknown command " .. command) end
end
print ("ok")
io.stdout:flush ()
