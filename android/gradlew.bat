@rem Runs the Gradle version named in gradle\wrapper\gradle-wrapper.properties through the wrappers jar.
@rem The jar is not in the repository: make it once with "gradle wrapper --gradle-version 8.0.2" here.
@echo off
set HERE=%~dp0
set JAR=%HERE%gradle\wrapper\gradle-wrapper.jar
if not exist "%JAR%" (
  echo gradlew: %JAR% is missing; run "gradle wrapper --gradle-version 8.0.2" in %HERE% once 1>&2
  exit /b 1
)
set JAVA=java
if defined JAVA_HOME set JAVA=%JAVA_HOME%\bin\java
"%JAVA%" %JAVA_OPTS% %GRADLE_OPTS% -classpath "%JAR%" org.gradle.wrapper.GradleWrapperMain %*
