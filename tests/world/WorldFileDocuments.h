// Documents for the world-file tests, written from the file form by hand (not by the writer).
#pragma once

#include <string>

namespace worldtest {

// Holds the expected text of two whole world files, each made by joining a byte order mark, the
// XML declaration, the root's opening tag and a raw literal. The tests use them both as reader
// input and as the exact bytes the writer must produce, so indentation, attribute order,
// self-closed elements and the lack of a final newline all count. The three prefixes stand before
// the documents because those are built from them during initialisation. Some values in the full
// world catch a reader that tidies its input, such as colour components of 300 and -1 or a time of
// 1E-05.
inline const std::string kBom = "\xEF\xBB\xBF";
// Kept apart from the byte order mark so that a test can start a document here and show that the
// reader does not need the mark. The line ends in a bare line feed, and the raw literals are
// compared with the same line ends, so a checkout that turns line feeds into carriage return pairs
// would break the byte comparisons.
inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
// The xsi namespace comes before xsd, and the writer must keep that order for its output to match.
// The tag ends with a newline because the raw literals begin directly with the two-space indent of
// worldDef; without it both elements would share a line. The closing tag is not here but at the
// end of each literal, so a test that joins this prefix to its own text must close the root
// itself, or leave it open on purpose, as the malformed case does. The xsi prefix is the one that
// xsi:type uses to name an event's kind.
inline const std::string kRootOpen =
    "<WorldSaveData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";

// A new world with every default, as the worlds screen creates it.
inline const std::string kDefaultWorld = kBom + kDeclaration + kRootOpen +
R"(  <worldDef world_version="1.01" world_community_version="1" world_name="Unnamed World" world_author="Unknown Author" world_description="" share_id="" stage_length_override="0" skip_intro="false" fog_density_pct="0" sun_rotation_up="0" ignore_shadows="false" override_music="false">
    <ambientLightColorDefault r="127" g="127" b="127" a="255" />
    <sunLightDefaultIntensity>0.25</sunLightDefaultIntensity>
    <sunBeginRotation>60</sunBeginRotation>
    <sunRotationRate>0.2</sunRotationRate>
    <speedIncreasePerRegion>0.2</speedIncreasePerRegion>
    <skyColors />
    <skyMaterial>
      <id />
    </skyMaterial>
    <groundMaterial>
      <id />
    </groundMaterial>
    <showGround>true</showGround>
    <groundIsWater>false</groundIsWater>
    <showHorizon>true</showHorizon>
    <spawnClouds>true</spawnClouds>
    <alwaysSpawnClouds>false</alwaysSpawnClouds>
    <cloudDensity>1</cloudDensity>
    <hasBakedReflections>false</hasBakedReflections>
    <ObjectDefinitions />
    <gameEvents>
      <rootGroup eventID="Game Events:">
        <events />
      </rootGroup>
    </gameEvents>
    <playerDef max_speed="600" acceleration="75" strafe_acceleration="475" strafe_max_speed="400" strafe_friction="2" player_scale="1" float_height="2.6" speed_increase_per_region="0.05">
      <cameraOffset x="0" y="3.157" z="-15.66234" />
      <cameraRotation x="1.644791" y="0" z="0" />
    </playerDef>
    <patterns />
  </worldDef>
</WorldSaveData>)";

// Every record and every event kind, each field away from its default where it can be.
inline const std::string kFullWorld = kBom + kDeclaration + kRootOpen +
R"(  <worldDef world_version="1.01" world_community_version="3" world_name="Full &amp; &lt;World&gt;" world_author="Tester" world_description="A &quot;quoted&quot; one" share_id="abc" stage_length_override="-1" skip_intro="true" fog_density_pct="0.5" sun_rotation_up="45" ignore_shadows="true" override_music="true" music_id="Track2">
    <ambientLightColorDefault r="1" g="2" b="3" a="4" />
    <sunLightDefaultIntensity>0.75</sunLightDefaultIntensity>
    <sunBeginRotation>30</sunBeginRotation>
    <sunRotationRate>0.125</sunRotationRate>
    <speedIncreasePerRegion>0.3</speedIncreasePerRegion>
    <skyColors>
      <SkyColorMoment>
        <mTime>10</mTime>
        <mSkyColor r="10" g="20" b="30" a="255" />
        <mSunsetColor r="300" g="0" b="-1" a="0" />
      </SkyColorMoment>
      <SkyColorMoment>
        <mTime>1E-05</mTime>
        <mSkyColor r="127" g="127" b="127" a="255" />
        <mSunsetColor r="0" g="0" b="0" a="0" />
      </SkyColorMoment>
    </skyColors>
    <skyMaterial>
      <id>Sky</id>
    </skyMaterial>
    <groundMaterial>
      <id>Ground</id>
    </groundMaterial>
    <showGround>false</showGround>
    <groundIsWater>true</groundIsWater>
    <showHorizon>false</showHorizon>
    <spawnClouds>false</spawnClouds>
    <alwaysSpawnClouds>true</alwaysSpawnClouds>
    <cloudDensity>0.1</cloudDensity>
    <hasBakedReflections>true</hasBakedReflections>
    <ObjectDefinitions>
      <SpawnObjectInfo id="Tower" primitive_id="Cube" material_overrides_children="true" EventName="Events.Tower" name="Big tower" no_collision="true">
        <material>
          <id>Brick</id>
        </material>
        <childrenSpawnInfos>
          <SpawnObjectChild id="Antenna" event_delay="0.5">
            <localPosition x="0" y="10" z="0" />
            <localRotation x="0" y="90" z="0" />
            <localScale x="2" y="2" z="2" />
          </SpawnObjectChild>
          <SpawnObjectChild id="empty">
            <localPosition x="0" y="0" z="0" />
            <localRotation x="0" y="0" z="0" />
            <localScale x="1" y="1" z="1" />
          </SpawnObjectChild>
        </childrenSpawnInfos>
        <offset x="1.5" y="0" z="-2.5" />
        <rotation x="0" y="180" z="0" />
        <scale x="1" y="3" z="1" />
      </SpawnObjectInfo>
      <SpawnObjectInfo id="Sign" primitive_id="" EventName="" no_collision="false">
        <primitiveData xsi:type="SpawnableTextInfo" titleText="WELCOME" subtitleText="" />
        <material>
          <id>default</id>
        </material>
        <childrenSpawnInfos />
        <offset x="0" y="0" z="0" />
        <rotation x="0" y="0" z="0" />
        <scale x="1" y="1" z="1" />
      </SpawnObjectInfo>
      <SpawnObjectInfo id="Bare" EventName="" no_collision="false">
        <primitiveData />
        <material>
          <id />
        </material>
        <childrenSpawnInfos />
        <offset x="0" y="0" z="0" />
        <rotation x="0" y="0" z="0" />
        <scale x="1" y="1" z="1" />
      </SpawnObjectInfo>
    </ObjectDefinitions>
    <gameEvents>
      <rootGroup eventID="Game Events:">
        <events>
          <GameEventBase xsi:type="GameEventGroup" eventID="Waves" repeat_condition="Count" repeat="true" repeat_value="3">
            <conditions>
              <conditions>
                <GameEventCondition>
                  <variableName>region</variableName>
                  <compareType>MoreThanOrEqualTo</compareType>
                  <numberValue>3</numberValue>
                </GameEventCondition>
                <GameEventCondition>
                  <variableName />
                  <compareType>LessThan</compareType>
                  <numberValue>-2.5</numberValue>
                </GameEventCondition>
              </conditions>
              <combineType>Any</combineType>
            </conditions>
            <events>
              <GameEventBase xsi:type="GE_Delay" eventID="Wait" delayTime="1.5" delayType="PlayerDistance_X_LessThan" />
              <GameEventBase xsi:type="GE_CameraShake" numShakes="2" initialDistance="0.5" speed="2" decay="0.25" shake_range_min="10" shake_range_max="20">
                <positionExtents x="1" y="2" z="3" />
                <rotationExtents x="4" y="5" z="6" />
              </GameEventBase>
              <GameEventBase xsi:type="GE_Destroy">
                <objectToDelete type="NamedObject" optionalObjectName="Boss" />
              </GameEventBase>
            </events>
          </GameEventBase>
          <GameEventBase xsi:type="GE_ExecuteRandomEvent" eventID="Pick" repeat_condition="FixedTime" repeat="true" repeat_value="12.5">
            <events>
              <GameEventBase xsi:type="GE_3DText" text="Hello" subtext="World" />
              <GameEventBase xsi:type="GE_GameOver" message="The end" />
            </events>
          </GameEventBase>
          <GameEventBase xsi:type="GE_DropObject" gravityScale="2" addParentVelocityFactor="0.5">
            <objectToDrop type="None" />
          </GameEventBase>
          <GameEventBase xsi:type="GE_ExecuteEvent" eventPath="Waves.Wait" shareParentContext="true" />
          <GameEventBase xsi:type="GE_ExecuteEvent" eventPath="" />
          <GameEventBase xsi:type="GE_PlayAudio" audioReferenceName="Boom" loop="true" volume="0.5" max_distance="200" min_distance="20" doppler_scale="0.25">
            <sourceObject type="Player" />
          </GameEventBase>
          <GameEventBase xsi:type="GE_Shockwave" startRadius="1" endRadius="100" duration="2" hitPlayerEventID="Hit" drawSphere="true">
            <sourceObject type="EventSource" />
            <mShockwaveMaterial>
              <id>Glow</id>
            </mShockwaveMaterial>
          </GameEventBase>
          <GameEventBase xsi:type="GE_MoveObject">
            <objectToMove type="NamedObject" optionalObjectName="Drone" />
            <targetObject type="Player" />
            <moveParms moveType="Ineterpolate_EaseInSteep" Interpolate_Time="2" Acceleration="3" Accelerate_MaxSpeed="4" targetOffsetSpace="Local" faceMovementDirection="true">
              <offset x="0" y="5" z="0" />
            </moveParms>
          </GameEventBase>
          <GameEventBase xsi:type="GE_RotateObject">
            <objectToRotate type="EventSource" />
            <targetObject type="MainCamera" />
            <rotateParms moveType="Accelerate" Interpolate_Time="1" Acceleration="2" Accelerate_MaxSpeed="3" targetOffsetSpace="Local">
              <rotationOffset x="0" y="45" z="0" />
            </rotateParms>
          </GameEventBase>
          <GameEventBase xsi:type="GE_MaintainOffset">
            <objectToMove type="EventSource" />
            <targetObject type="Player" />
            <offset x="10" y="0" z="0" />
            <clampX>false</clampX>
            <clampY>true</clampY>
            <clampZ>false</clampZ>
          </GameEventBase>
          <GameEventBase xsi:type="GE_RepeatEvent" event="Waves" endCondition="DistanceBehindPlayer" endConditionParm="50" />
          <GameEventBase xsi:type="GE_Spawn" eventID="SpawnDrone" attachToRelativeObj="false" spawnedObjectName="Drone" lifetime="-1" spawnFireEvent="Drone.Start" spawnedLimit="4" spawnedLimitTag="drones">
            <offset x="0" y="20" z="0" />
            <spawnObjRef objectID="Tower" />
            <relativeToObj type="MainCamera" />
          </GameEventBase>
          <GameEventBase xsi:type="GE_ColorOverride">
            <colorOverride override_suncolor="true" override_skycolor="false" override_ambientcolor="true" override_screencolor="true" override_intensity="true" intensity="0.9" duration="5" blendweight="0.5" blendintime="1" blendouttime="2" priority="3" tag="flash">
              <mSunColor r="255" g="0" b="0" a="255" />
              <mSkyColor r="0" g="255" b="0" a="255" />
              <mAmbientColor r="0" g="0" b="255" a="255" />
              <mScreenColor r="255" g="255" b="255" a="128" />
            </colorOverride>
          </GameEventBase>
          <GameEventBase eventID="Plain" />
          <GameEventBase xsi:type="GameEventGroup" eventID="Empty">
            <events />
          </GameEventBase>
        </events>
      </rootGroup>
    </gameEvents>
    <playerDef max_speed="700" acceleration="80" strafe_acceleration="500" strafe_max_speed="450" strafe_friction="3" player_scale="1.5" float_height="3" speed_increase_per_region="0.1">
      <cameraOffset x="0" y="4" z="-20" />
      <cameraRotation x="5" y="0" z="0" />
    </playerDef>
    <patterns>
      <mPatterns>
        <ChunkSpawnPattern mMinStage="1" mMaxStage="3" NextPattern="2" StageFrequency="0.5">
          <spawnObjects>
            <WorldObj loc="0" class="1" />
            <WorldObj loc="130" class="0" />
            <WorldObj loc="4095" class="2" />
          </spawnObjects>
        </ChunkSpawnPattern>
        <ChunkSpawnPattern mMinStage="0" mMaxStage="-1" NextPattern="-1" StageFrequency="1">
          <spawnObjects />
        </ChunkSpawnPattern>
      </mPatterns>
    </patterns>
  </worldDef>
</WorldSaveData>)";

}  // namespace worldtest
